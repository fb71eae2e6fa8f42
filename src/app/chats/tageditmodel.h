#pragma once

#include "app/chats/foldertageditmodel.h"

#include <QStringList>

#include <optional>

// The tag dialog: a new tag, or a new name and colour for one. The colour chosen is one of the
// palette's; a tag edited keeps its own colour (or none) until a swatch is picked.
class TagEditModel : public FolderTagEditModel {
    Q_OBJECT
    Q_PROPERTY(qint64 tagId READ editedId NOTIFY openedChanged)
    // The palette, in order, as "#aarrggbb".
    Q_PROPERTY(QStringList palette READ palette CONSTANT)
    // The palette index of the chosen colour; -1 when the tag's own colour is not in it.
    Q_PROPERTY(int colorIndex READ colorIndex NOTIFY colorChanged)
    // The chosen colour as "#aarrggbb", or empty for none.
    Q_PROPERTY(QString color READ colorText NOTIFY colorChanged)

public:
    static const QList<qint64>& paletteColors();
    // What a new tag starts with: the palette's first colour.
    static qint64 defaultColor() { return paletteColors().constFirst(); }
    // "#aarrggbb" (or "#rrggbb", taken as opaque) as an ARGB value; none for anything else.
    static std::optional<qint64> parseColor(const QString& text);

    explicit TagEditModel(AppContext* context, QObject* parent = nullptr);

    QStringList palette() const;
    int colorIndex() const;
    QString colorText() const;
    std::optional<qint64> color() const { return m_color; }

    // Starts over: creating when `tagId` is 0, else editing that tag, now `name` in `color`
    // ("#aarrggbb", or empty for none).
    Q_INVOKABLE void openFor(qint64 tagId, const QString& name, const QString& color);
    // Picks the palette's colour at `index`; ignored while storing.
    Q_INVOKABLE void selectColor(int index);

signals:
    void colorChanged();

protected:
    QCoro::Task<qint64> store(qint64 id, QString name) override;
    QString failureText(const std::exception_ptr& error) const override;

private:
    void setColor(std::optional<qint64> color);

    std::optional<qint64> m_color;
};
