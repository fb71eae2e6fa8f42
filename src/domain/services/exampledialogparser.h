#pragma once

#include "data/api/models/chatmessage.h"
#include "macrocontext.h"

#include <QList>
#include <QString>

class MacroProcessor;

// Turns a card's example dialogs into prompt messages. Blocks are separated by <START>; inside a
// block, each line led by a speaker ("{{user}}:", "{{char}}:", the character's or the user's
// name and a colon) starts a message. The user's markers give user messages, all others
// assistant messages. Text before a block's first marker is ignored.
class ExampleDialogParser {
public:
    explicit ExampleDialogParser(const MacroProcessor& macros);

    QList<ChatMessage> parse(const QString& text, const QString& characterName,
        const MacroContext& context, const QString& userName) const;

private:
    struct Marker {
        qsizetype start = 0;
        qsizetype end = 0; // after the colon and the white space that follows it
        QString speaker;
    };

    static QStringList splitBlocks(const QString& text);
    static QList<Marker> findMarkers(const QString& block, const QStringList& speakers);

    const MacroProcessor& m_macros;
};
