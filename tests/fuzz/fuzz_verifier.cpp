// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a recording, verified as `server --verify` does: a fresh
// server set up from the header plays every event again. Whatever the file
// holds, the verification ends with one of its statuses, without a fault
// the sanitizers see. The seeds are the start of a recorded game
// (tests/server/recordings), cut off and with seat turns added.

#include "fuzzapplication.h"
#include "gameverifier.h"
#include "recordinginput.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication::ensure(true);
    const QString path = RecordingInput::write(data, size);
    const GameVerifier::Status status = GameVerifier::verify(path);
    FuzzApplication::settle();
    check(status == GameVerifier::Verified || status == GameVerifier::Differs || status == GameVerifier::CutShort);
    return 0;
}
