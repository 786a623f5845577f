// The libFuzzer entry of one harness; WENDRIX_FUZZ_TARGET names the harness function.

#include "FuzzHarnesses.h"

#include <QCoreApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Harnesses that use the serial component need an event loop; the others run without.
    static QCoreApplication application(*argc, *argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return WENDRIX_FUZZ_TARGET(data, size);
}
