#pragma once

#include <QString>

// Turns HTML that other programs leave in chat text into plain text with Markdown emphasis:
// line breaks and paragraphs become line feeds, <em>/<i> become *, <strong>/<b> become **,
// other tags are dropped and character references are decoded. A numeric reference that names
// no Unicode character (past U+10FFFF, or a surrogate half) is left as written.
QString sanitizeHtml(const QString& text);
