#include "review/mojibake.h"

namespace {

bool inRange(ushort c, ushort low, ushort high)
{
    return c >= low && c <= high;
}

} // namespace

bool looksMojibake(const QString &text)
{
    const int length = text.size();
    for (int i = 0; i < length; ++i) {
        const ushort c = text.at(i).unicode();
        if (c == 0xFFFD) // the replacement character
            return true;
        if (inRange(c, 0x0080, 0x009F)) // C1 controls: continuation bytes 0x80-0x9F read as Latin-1
            return true;
        if (c == 0x00C4 || c == 0x00C6) // lead bytes of U+0100-U+013F (Đ, đ) and U+0180-U+01BF (Ơ, Ư)
            return true;
        if (i + 1 >= length)
            continue;
        const ushort d = text.at(i + 1).unicode();
        if (c == 0x00E1 && (d == 0x00BA || d == 0x00BB)) // 0xE1 0xBA/0xBB: Vietnamese letters with tone marks
            return true;
        if (c == 0x00C2 && inRange(d, 0x00A0, 0x00BF)) // U+00A0-U+00BF
            return true;
        if (c == 0x00E2 && d == 0x20AC) // 0xE2 0x80 read in Windows-1252: dashes, quotes, ellipsis
            return true;
        if (c == 0x00C3
            && (inRange(d, 0x0080, 0x00BF) || inRange(d, 0x00E0, 0x00FF) || inRange(d, 0x0152, 0x0192)
                || inRange(d, 0x2018, 0x203A))) // lead byte 0xC3 of U+00C0-U+00FF
            return true;
        if (i + 2 < length && c == 0x00EF && d == 0x00BB
            && text.at(i + 2).unicode() == 0x00BF) // byte order mark
            return true;
    }
    return false;
}
