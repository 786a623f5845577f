/*
 * Lists the harnesses by name and gives the check that reports a broken property on stderr and
 * ends the process.
 */
#include "FuzzHarnesses.h"

#include <cstdio>
#include <cstdlib>

std::span<const FuzzHarness> FuzzHarnesses()
{
    // Static storage keeps the array alive after return, so the returned span stays valid.
    static const FuzzHarness harnesses[] = {
        {"reception", FuzzReception},
        {"port_input", FuzzPortInput},
        {"extract_delimited", FuzzExtractDelimited},
        {"received_name", FuzzReceivedName},
        {"send_text", FuzzSendText},
        {"send_file", FuzzSendFile},
        {"renumbering", FuzzRenumbering},
        {"toolpath", FuzzToolpath},
        {"settings", FuzzSettings},
    };
    return harnesses;
}

void FuzzCheck(bool condition, const char *what, const QString &detail)
{
    if (condition)
        return;
    // qPrintable yields a pointer that lasts only for this statement.
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}
