#pragma once

#include "editing/TextSearch.h"

#include <QString>

#include <functional>

enum class ReplaceAnswer { Yes, No, Cancel };

struct ReplaceRunResult
{
    bool notFound = false; // the run ends with the not-found message
    QString error;         // a replacement the document refused; the run ended there
};

// One replace run: the first ReplaceText with the dialog's options, then, while an occurrence
// is selected, `ask` decides: Yes replaces it and selects the next, No leaves it and selects
// the next, Cancel ends the run. After "replace all" nothing is selected, so nothing is asked.
ReplaceRunResult RunReplace(TextDocument &document, const QString &search, const QString &replacement,
                            const SearchOptions &options, const std::function<ReplaceAnswer()> &ask);
