/*
 * Reads the stored colours, joins them into one string and writes that in a single call; an empty
 * history counts as success even with standard output closed, as nothing needs writing.
 */
#include "app/commandlinehistory.h"

#include "mainwindow/identity.h"
#include "state/slotstore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace tintwell {

namespace {

constexpr int kPrinted = 0;
constexpr int kFailed = 2;

} // namespace

int printHistory(PickFormat format, bool outputClosed)
{
    const SlotStore store(applicationName());
    const std::optional<SlotStore::History> history = store.storedHistory();
    if (!history) {
        std::fprintf(stderr, "tintwell: cannot read the recent colours: %s cannot be read\n", qPrintable(store.path()));
        return kFailed;
    }
    if (history->isEmpty())
        return kPrinted;
    // With standard output held on /dev/null the write below would succeed, so only this flag
    // reveals the loss.
    if (outputClosed) {
        std::fputs("tintwell: cannot write the recent colours: standard output is closed\n", stderr);
        return kFailed;
    }
    std::string lines;
    for (const ColorValue colour : *history)
        lines += pickFormatText(colour, format) + '\n';
    // Cleared so that an older error is not reported; the flush matters because fputs may only
    // fill the buffer.
    errno = 0;
    if (std::fputs(lines.c_str(), stdout) < 0 || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        std::fprintf(stderr, "tintwell: cannot write the recent colours: %s\n",
                     error ? std::strerror(error) : "standard output failed");
        return kFailed;
    }
    return kPrinted;
}

} // namespace tintwell
