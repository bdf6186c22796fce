// Any bytes as a recording, verified as `server --verify` does: a fresh
// server set up from the header plays every event again. Whatever the file
// holds, the verification ends with one of its statuses, and a second
// verification of the same file comes to the same one.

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
    // Nothing of one verification leaks into the next.
    check(GameVerifier::verify(path) == status);
    FuzzApplication::settle();
    return 0;
}
