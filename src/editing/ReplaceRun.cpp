/*
 * Runs one replace pass on a TextDocument: a first ReplaceText with the dialog's options, then,
 * while an occurrence stays selected, `ask` decides whether to replace it, skip it or stop.
 */
#include "editing/ReplaceRun.h"

#include "editing/TextDocument.h"

ReplaceRunResult RunReplace(TextDocument &document, const QString &search, const QString &replacement,
                            const SearchOptions &options, const std::function<ReplaceAnswer()> &ask)
{
    ReplaceRunResult result;
    int n = ReplaceText(document, search, replacement, options);
    if (n == ReplaceRefused) {
        result.error = document.errorText();
        return result;
    }
    // Only the first search of a run starts at the start of the text.
    SearchOptions fromCaret = options;
    // Later searches go on from the caret, so they continue from the occurrence just handled.
    fromCaret.wholeText = false;
    bool cancelled = false;
    while (n != -1) {
        if (!document.SelectionExists())
            break;
        const ReplaceAnswer answer = ask();
        // No and Cancel move the caret past the occurrence in the search direction, so the next
        // search does not find it again.
        if (answer != ReplaceAnswer::Yes)
            document.CollapseSelection(!options.backward);
        if (answer == ReplaceAnswer::Cancel) {
            n = -1;
            cancelled = true;
            break;
        }
        n = ReplaceText(document, search, replacement, fromCaret);
        if (n == ReplaceRefused) {
            result.error = document.errorText();
            return result;
        }
    }
    // A cancelled run reports no not-found message.
    result.notFound = n == -1 && !cancelled;
    return result;
}
