// Any bytes from a mail server: the reply reader must neither crash nor let a reply depend on
// how the bytes were cut into reads, and every reply it hands out must hold at least one line.

#include "SmtpReplyReader.h"

#include <cstdint>
#include <cstdlib>

namespace {
bool sameReplies(const QList<SmtpReply> &a, const QList<SmtpReply> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).lines != b.at(i).lines)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    SmtpReplyReader whole;
    const QList<SmtpReply> inOneRead = whole.feed(input);

    // The same bytes in two reads, cut where the first byte says.
    const qsizetype cut = input.isEmpty() ? 0 : std::uint8_t(input.at(0)) % (input.size() + 1);
    SmtpReplyReader split;
    QList<SmtpReply> inTwoReads = split.feed(input.left(cut));
    inTwoReads += split.feed(input.mid(cut));

    if (!sameReplies(inOneRead, inTwoReads))
        std::abort();
    for (const SmtpReply &reply : inOneRead) {
        if (reply.lines.isEmpty())
            std::abort();
        reply.isError();
        reply.isTransient();
        const int code = reply.code();
        if (code != 0 && (code < 100 || code > 999))
            std::abort();
        reply.offers("STARTTLS");
        reply.parameters("AUTH");
    }
    return 0;
}
