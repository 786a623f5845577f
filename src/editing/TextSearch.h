#pragma once

#include <QString>

class TextDocument;

// Find and replace on the editor's text. A match lies within one line; search and
// replacement texts are cut to 255 characters.
struct SearchOptions
{
    bool backward = false;   // towards the start of the text
    bool matchCase = false;  // capital and small letters differ
    bool wholeText = false;  // start at the beginning (backward: the end) instead of the caret
    bool wholeWords = false; // the neighbours of a match must be word delimiters
    bool replaceAll = false; // replaceInDocument replaces every occurrence from the start point on
};

// Searches from the start point the options give (forward: behind the selection, backward:
// before it) and selects the match. An empty text counts as found and selects nothing.
bool searchDocument(TextDocument &document, const QString &text, const SearchOptions &options);

// The editor refused a replacement (a line would exceed its limits): the document's
// errorText() says why.
constexpr int ReplaceRefused = -2;

// Replace one: when the selection equals `search` (by the case rule) it is replaced, then the
// next occurrence is searched as by searchDocument and selected. Result 1 when a replacement was
// made, 0 when an occurrence was only found and selected, -1 when neither.
// Replace all: every occurrence from the start point on is replaced as one undo step and
// nothing stays selected; result the number of replacements, -1 when there was none.
int replaceInDocument(TextDocument &document, const QString &search, const QString &replacement,
                      const SearchOptions &options);

// A character that ends a word: anything but letters, digits and the underscore.
bool isWordDelimiter(QChar c);
