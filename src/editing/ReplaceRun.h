#pragma once

#include "editing/TextSearch.h"

#include <functional>

enum class ReplaceAnswer { Yes, No, Cancel };

struct ReplaceRunResult
{
    bool notFound = false; // the run ends with the not-found message
    bool refused = false;  // the editor refused a replacement; the run ended there
};

// One replace run on an editor (anything with ReplaceText, SelectionExists and
// CollapseSelection): the first ReplaceText with the dialog's options, then, while an
// occurrence is selected, `ask` decides: Yes replaces it and selects the next, No leaves it
// and selects the next, Cancel ends the run. Only the first search may start at the start of
// the text; the later ones go on from the caret. After "replace all" nothing is selected, so
// nothing is asked.
template <typename Editor>
ReplaceRunResult runReplace(Editor &editor, const QString &search, const QString &replacement,
                            const SearchOptions &options, const std::function<ReplaceAnswer()> &ask)
{
    ReplaceRunResult result;
    SearchOptions fromCaret = options;
    fromCaret.wholeText = false;
    bool cancelled = false;
    // The editor replaces a selected occurrence before it searches on: the selection gives
    // way to the caret at its start (backward: its end), so that the first search finds it.
    if (!options.replaceAll && editor.hasSelection())
        editor.collapseSelection(options.backward);
    int n = editor.replaceText(search, replacement, options);
    while (n != -1 && n != ReplaceRefused) {
        if (!editor.hasSelection())
            break;
        const ReplaceAnswer answer = ask();
        if (answer != ReplaceAnswer::Yes)
            editor.collapseSelection(!options.backward);
        if (answer == ReplaceAnswer::Cancel) {
            cancelled = true;
            n = -1;
            break;
        }
        n = editor.replaceText(search, replacement, fromCaret);
    }
    result.refused = n == ReplaceRefused;
    result.notFound = n == -1 && !cancelled;
    return result;
}
