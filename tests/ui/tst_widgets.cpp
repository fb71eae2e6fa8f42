// The common controls, driven through Qt Quick Test: the QML test cases sit in widgets/.
#include "theme/bundledfonts.h"
#include "theme/theme.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

// Lets QML tests put real files on disk and take them away again.
class TestFiles : public QObject {
    Q_OBJECT

public:
    // A small PNG in a temporary folder; returns its path.
    Q_INVOKABLE QString writeImage(const QString& name)
    {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QColor(0x40, 0x80, 0xC0));
        const QString path = m_dir.filePath(name);
        return image.save(path) ? path : QString();
    }

    // A file with a picture's name and no picture in it.
    Q_INVOKABLE QString writeGarbage(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("this is not an image");
        return path;
    }

    Q_INVOKABLE bool remove(const QString& path) { return QFile::remove(path); }

private:
    QTemporaryDir m_dir;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        BundledFonts::load({ m_theme.uiFont(), m_theme.chatFont() });
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        Theme::setInstance(&m_theme);
        engine->rootContext()->setContextProperty(QStringLiteral("testFiles"), &m_files);
    }

private:
    Theme m_theme { LoomwellThemeId::standard };
    TestFiles m_files;
};

QUICK_TEST_MAIN_WITH_SETUP(widgets, Setup)

#include "tst_widgets.moc"
