/*
 * Adds a colour to the shared name dialog. The colour is an optional ARGB number: openFor() sets
 * it from text or to the default, selectColor() replaces it from the palette, and store() sends it
 * along with the name. Having no colour is a valid state and is stored as such.
 */
#include "app/chats/tageditmodel.h"

#include "app/appcontext.h"
#include "app/chats/chattagvalues.h"
#include "core/errors/duplicatetagnameexception.h"
#include "domain/repositories/chattagsrepository.h"

TagEditModel::TagEditModel(AppContext* context, QObject* parent)
    : FolderTagEditModel(context, tagNameMax, parent)
    , m_color(defaultColor())
{
}

// Order matters here: a position in this list is the index used by colorIndex() and selectColor(),
// and the first entry is the default.
const QList<qint64>& TagEditModel::paletteColors()
{
    // Red, orange, yellow, green, cyan, blue, purple, brown.
    static const QList<qint64> colors { 0xFFE57373, 0xFFFFB74D, 0xFFFFF176, 0xFF81C784, 0xFF4DD0E1,
        0xFF64B5F6, 0xFFBA68C8, 0xFFA1887F };
    return colors;
}

std::optional<qint64> TagEditModel::parseColor(const QString& text)
{
    if (!text.startsWith(QLatin1Char('#')) || (text.size() != 7 && text.size() != 9))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.mid(1).toLongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Six digits carry no alpha, so it is filled in: "#E57373" gives 0xE57373, then 0xFFE57373,
    // the palette's first colour.
    return text.size() == 7 ? (value | 0xFF000000) : value;
}

QStringList TagEditModel::palette() const
{
    QStringList shown;
    for (const qint64 color : paletteColors())
        shown << ChatTagValues::colorText(color);
    return shown;
}

int TagEditModel::colorIndex() const
{
    return m_color ? int(paletteColors().indexOf(*m_color)) : -1;
}

QString TagEditModel::colorText() const
{
    return ChatTagValues::colorText(m_color);
}

void TagEditModel::openFor(qint64 tagId, const QString& name, const QString& color)
{
    begin(tagId, name);
    // For an existing tag, text that does not parse, the empty string included, leaves it without
    // a colour.
    setColor(tagId > 0 ? parseColor(color) : std::optional<qint64>(defaultColor()));
}

void TagEditModel::selectColor(int index)
{
    if (busy() || index < 0 || index >= paletteColors().size())
        return;
    setColor(paletteColors().at(index));
}

void TagEditModel::setColor(std::optional<qint64> color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
}

QCoro::Task<qint64> TagEditModel::store(qint64 id, QString name)
{
    ChatTagsRepository& tags = context()->chatTagsRepository();
    // Copied before the wait, so a colour picked after the dialog is opened again does not reach
    // this store.
    const std::optional<qint64> color = m_color;
    if (id <= 0)
        co_return co_await tags.createTag(color, std::move(name));
    co_await tags.updateTag(id, color, std::move(name));
    co_return -1;
}

QString TagEditModel::failureText(const std::exception_ptr& error) const
{
    try {
        // An exception_ptr cannot be inspected directly; rethrowing it lets the catch clauses pick
        // the text by type.
        std::rethrow_exception(error);
    } catch (const DuplicateTagNameException&) {
        return QStringLiteral("A tag with this name already exists");
    } catch (...) {
        return FolderTagEditModel::failureText(error);
    }
}
