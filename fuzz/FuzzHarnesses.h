#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

// The fuzz harnesses: each takes one input, runs a part of the program that reads outside
// input and checks what must hold whatever the input. A violated check prints what failed
// and aborts, so that libFuzzer keeps the input and the replay test fails on it.
//
// The same functions run under libFuzzer (fuzz_<name>, built with -DWENDRIX_FUZZ=ON and
// clang) and, compiled with the normal build, in the test that replays fuzz/corpus/<name>.
struct FuzzHarness
{
    const char *name;
    int (*run)(const uint8_t *data, size_t size);
};

std::span<const FuzzHarness> FuzzHarnesses();

int FuzzReception(const uint8_t *data, size_t size);
int FuzzPortInput(const uint8_t *data, size_t size);
int FuzzExtractDelimited(const uint8_t *data, size_t size);
int FuzzReceivedName(const uint8_t *data, size_t size);
int FuzzSendText(const uint8_t *data, size_t size);
int FuzzSendFile(const uint8_t *data, size_t size);
int FuzzRenumbering(const uint8_t *data, size_t size);
int FuzzSettings(const uint8_t *data, size_t size);
int FuzzToolpath(const uint8_t *data, size_t size);

// Aborts with `what` when `condition` does not hold.
void FuzzCheck(bool condition, const char *what, const QString &detail = QString());
