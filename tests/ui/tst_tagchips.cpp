// A chat's tag chips: their text must read on the chip as drawn, a faint tint of the tag's
// colour over the card, in every theme and for every tag colour.
#include "app/chats/tageditmodel.h"
#include "theme/readabletext.h"
#include "theme/theme.h"

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

namespace {

// The drawn item with that name below `item` (a Repeater's items are not its QObject children).
QQuickItem* drawnChild(QQuickItem* item, const QString& name)
{
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = drawnChild(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

class TestTagChips : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void contrastMeasures_data();
    void contrastMeasures();
    void chipTextReadsOnItsChip_data();
    void chipTextReadsOnItsChip();

private:
    // Declared before the engine, and so destroyed after it: objects the engine still holds can
    // refer to the theme until they are gone.
    Theme m_theme { LoomwellThemeId::standard };
    QQmlEngine m_engine;
};

void TestTagChips::initTestCase()
{
    // Without a blend the colours are final as soon as setActiveTheme() returns, so the test can
    // read them without waiting.
    m_theme.setColorTransitionMs(0);
    Theme::setInstance(&m_theme);
    m_engine.addImportPath(QStringLiteral("qrc:/"));
}

void TestTagChips::contrastMeasures_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // The ratio is (lighter + 0.05) / (darker + 0.05) of the luminances: for white and black 1.05
    // / 0.05 = 21, and for equal colours 1.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("same colour") << QColor(0x336699) << QColor(0x336699) << 1.0;
    QTest::newRow("mid grey on white") << QColor(0x777777) << QColor(Qt::white) << 4.48;
    QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(0x777777) << 4.48;
}

void TestTagChips::contrastMeasures()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // The expected 4.48 is rounded to two places, hence the tolerance.
    QVERIFY2(std::abs(ReadableText::contrast(a, b) - ratio) < 0.01,
        qPrintable(QString::number(ReadableText::contrast(a, b))));
}

void TestTagChips::chipTextReadsOnItsChip_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("color"); // empty: a tag without a colour of its own
    QStringList colors { QString(), QStringLiteral("#000000"), QStringLiteral("#ffffff"),
        QStringLiteral("#808080"), QStringLiteral("#1b5e20") };
    // The palette holds ARGB numbers; name() turns them into the #rrggbb text a tag carries and
    // leaves the alpha out.
    for (const qint64 color : TagEditModel::paletteColors())
        colors << QColor::fromRgba(quint32(color)).name();
    for (const LoomwellThemeId theme : LoomwellThemeIds::all())
        for (const QString& color : colors)
            QTest::addRow("%s %s", qPrintable(LoomwellThemeIds::name(theme)),
                color.isEmpty() ? "no colour" : qPrintable(color))
                << int(theme) << color;
}

void TestTagChips::chipTextReadsOnItsChip()
{
    QFETCH(int, theme);
    QFETCH(QString, color);
    m_theme.setActiveTheme(LoomwellThemeId(theme));

    QQmlComponent component(&m_engine);
    // Given as data, the component is compiled at once, so create() can follow directly. A tag
    // without a colour becomes an empty string here.
    component.setData(QStringLiteral("import Loomwell\nChatTile { characterName: \"Aria\"; "
                                     "tags: [{ name: \"Quest\", color: \"%1\" }] }")
                          .arg(color)
                          .toUtf8(),
        QUrl());
    // create() leaves the object to the caller, and this item has no parent, so the pointer owns
    // it.
    std::unique_ptr<QQuickItem> tile(qobject_cast<QQuickItem*>(component.create()));
    QVERIFY2(tile, qPrintable(component.errorString()));
    QQuickItem* chip = drawnChild(tile.get(), QStringLiteral("chatTagChip"));
    QVERIFY(chip);
    QObject* label = nullptr;
    for (QQuickItem* child : chip->childItems())
        if (child->property("text").toString() == QLatin1String("Quest"))
            label = child;
    QVERIFY(label);

    const QColor card = tile->property("color").value<QColor>();
    QCOMPARE(card, m_theme.cardBg());
    // The chip's colour is partly transparent. Contrast is defined for what is seen, so the chip
    // is first blended over the card.
    const QColor drawn = ReadableText::over(chip->property("color").value<QColor>(), card);
    const QColor text = label->property("color").value<QColor>();
    const double seen = ReadableText::contrast(text, drawn);
    // Black or white always reaches 4.5 on an opaque colour; the text must be the better one.
    const double best = std::max(
        ReadableText::contrast(Qt::black, drawn), ReadableText::contrast(Qt::white, drawn));
    // The hardest background is where black and white do equally well, at a luminance of about
    // 0.18, and even there both reach about 4.58. Comparing with == is sound, since both sides
    // come from the same function with the same background: they are equal when the text is
    // exactly the better of the two.
    QVERIFY2(seen >= 4.5 && seen == best,
        qPrintable(QStringLiteral("%1 on %2: %3").arg(text.name(), drawn.name()).arg(seen)));
}

QTEST_MAIN(TestTagChips)

#include "tst_tagchips.moc"
