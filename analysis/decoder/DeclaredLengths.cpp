#include "DeclaredLengths.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using Verdict = DeclaredLengths::Verdict;

constexpr std::uint32_t undefinedLength = 0xffffffff;
// Real files nest sequences a few levels deep; deeper nesting is left to GDCM.
constexpr int maxDepth = 16;

constexpr std::uint32_t tagOf(std::uint16_t group, std::uint16_t element)
{
    return std::uint32_t(group) << 16 | element;
}

constexpr std::uint32_t pixelDataTag = tagOf(0x7fe0, 0x0010);
constexpr std::uint32_t itemTag = tagOf(0xfffe, 0xe000);
constexpr std::uint32_t itemEndTag = tagOf(0xfffe, 0xe00d);
constexpr std::uint32_t sequenceEndTag = tagOf(0xfffe, 0xe0dd);

// How GDCM 3.0 takes the two VR bytes of an explicit VR element: a VR it knows, any
// other two printable characters as UN, anything else as no VR at all.
enum class VRKind { Short, Long, Sequence, Unknown, Invalid };

VRKind vrKind(const unsigned char* vr)
{
    static constexpr const char* shortVRs = "AEASATCSDADSDTFDFLISLOLTPNSHSLSSSTTMUIULUS";
    static constexpr const char* longVRs = "OBODOFOLOVOWSVUCURUTUV";
    const auto listed = [vr](const char* list) {
        for (const char* at = list; *at != '\0'; at += 2)
            if (at[0] == char(vr[0]) && at[1] == char(vr[1]))
                return true;
        return false;
    };
    if (vr[0] == 'S' && vr[1] == 'Q')
        return VRKind::Sequence;
    if (vr[0] == 'U' && vr[1] == 'N')
        return VRKind::Unknown;
    if (listed(shortVRs))
        return VRKind::Short;
    if (listed(longVRs))
        return VRKind::Long;
    const auto printable = [](unsigned char c) { return c >= 0x20 && c <= 0x7e; };
    return printable(vr[0]) && printable(vr[1]) ? VRKind::Unknown : VRKind::Invalid;
}

enum class Syntax { ImplicitLittle, ExplicitLittle, ExplicitBig };

// The readings GDCM tries on an explicit VR data set. As written first. Where that
// fails it reads again from the start or from the failing element, little endian
// whatever the transfer syntax says, in a way chosen by the failure:
// - a UN value too long: UN lengths taken as 16-bit ones (GDCM 1.x wrote those);
// - no VR: from that element on, a missing VR taken to have a 16-bit length, and
//   when that fails too, the mixed reading;
// - any other value too long: mixed, elements without VR taken as implicit VR ones.
// Damaged files meet their huge lengths mostly in these later readings.
enum class Reading { AsWritten, ShortUN, ShortLengths, Mixed };

// What one step of a reading found: go on, or how the reading ends (Fails: on
// something else GDCM is known to stop at).
enum class Step { Go, Fit, PastEnd, PastEndUN, NoVR, Fails, Unknown };

bool failed(Step step)
{
    return step == Step::PastEnd || step == Step::Fails;
}

// Where a list of elements ends: the whole data set (up to the Pixel Data), an item
// of undefined length (up to its delimiter) or one of defined length.
enum class Scope { DataSet, OpenItem, ClosedItem };

class Walk
{
public:
    Walk(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}

    Verdict run()
    {
        if (m_size < 132 || std::memcmp(m_data + 128, "DICM", 4) != 0)
            return Verdict::Unknown;
        m_at = 132;
        if (!readMetaGroup())
            return Verdict::Unknown;
        const std::size_t dataSetStart = m_at;
        const Step asWritten = read(Reading::AsWritten, dataSetStart, m_syntax == Syntax::ExplicitBig);
        // Inside an item of defined length GDCM gives up at the first failure, and an
        // implicit VR or big endian data set gets no second reading.
        const bool noSecondReading = m_failedInClosedItem || m_syntax != Syntax::ExplicitLittle;
        switch (asWritten) {
        case Step::Fit:
            return Verdict::Fit;
        case Step::PastEnd:
            if (noSecondReading)
                return Verdict::PastEnd;
            return failed(read(Reading::Mixed, dataSetStart, false)) ? Verdict::PastEnd : Verdict::Unknown;
        case Step::PastEndUN:
            if (m_failedInClosedItem)
                return Verdict::PastEnd;
            return failed(read(Reading::ShortUN, dataSetStart, false)) ? Verdict::PastEnd : Verdict::Unknown;
        case Step::NoVR:
            if (!failed(read(Reading::ShortLengths, m_noVRAt, false)))
                return Verdict::Unknown;
            return failed(read(Reading::Mixed, dataSetStart, false)) ? Verdict::PastEnd : Verdict::Unknown;
        default:
            return Verdict::Unknown;
        }
    }

private:
    std::uint16_t u16(std::size_t at) const
    {
        return m_bigEndian ? std::uint16_t(m_data[at] << 8 | m_data[at + 1])
                           : std::uint16_t(m_data[at] | m_data[at + 1] << 8);
    }

    std::uint32_t u32(std::size_t at) const
    {
        return m_bigEndian ? std::uint32_t(u16(at)) << 16 | u16(at + 2) : u16(at) | std::uint32_t(u16(at + 2)) << 16;
    }

    std::uint32_t tagAt(std::size_t at) const { return std::uint32_t(u16(at)) << 16 | u16(at + 2); }

    Step read(Reading reading, std::size_t from, bool bigEndian)
    {
        m_reading = reading;
        m_bigEndian = bigEndian;
        m_at = from;
        m_closedItems = 0;
        m_failedInClosedItem = false;
        return elements(m_size, 0, Scope::DataSet);
    }

    // The file meta group is always explicit VR little endian; it names the data
    // set's transfer syntax.
    bool readMetaGroup()
    {
        std::string syntax;
        while (m_size - m_at >= 8 && u16(m_at) == 0x0002) {
            const VRKind kind = vrKind(m_data + m_at + 4);
            if (kind != VRKind::Short && kind != VRKind::Long)
                return false;
            std::uint32_t length;
            std::size_t header;
            if (kind == VRKind::Long) {
                if (m_size - m_at < 12)
                    return false;
                length = u32(m_at + 8);
                header = 12;
            } else {
                length = u16(m_at + 6);
                header = 8;
            }
            if (length == undefinedLength || length > m_size - m_at - header)
                return false;
            if (tagAt(m_at) == tagOf(0x0002, 0x0010))
                syntax.assign(reinterpret_cast<const char*>(m_data + m_at + header), length);
            m_at += header + length;
        }
        syntax.erase(syntax.find_last_not_of(std::string(" \0", 2)) + 1);
        if (syntax == "1.2.840.10008.1.2")
            m_syntax = Syntax::ImplicitLittle;
        else if (syntax == "1.2.840.10008.1.2.2")
            m_syntax = Syntax::ExplicitBig;
        else if (syntax == "1.2.840.10008.1.2.1" || syntax == "1.2.840.10008.1.2.5"
                 || syntax.starts_with("1.2.840.10008.1.2.4."))
            m_syntax = Syntax::ExplicitLittle;
        else
            return false; // deflated (GDCM inflates it first), or no syntax GDCM knows
        return true;
    }

    // GDCM reads an implicit length of 13 as 10 (a GE workstation wrote them), and
    // replaces one length of a Papyrus file.
    static bool implicitQuirk(std::uint32_t tag, std::uint32_t length)
    {
        return (length == 13 && tag != tagOf(0x0008, 0x0070) && tag != tagOf(0x0008, 0x0080))
            || tag == tagOf(0x031e, 0x0324);
    }

    // Private sequences of a Philips writer, on which the short UN reading stops on
    // an assertion.
    static bool shortUNStops(std::uint32_t tag)
    {
        return tag == tagOf(0x2001, 0xe05f) || tag == tagOf(0x2001, 0xe100) || tag == tagOf(0x2005, 0xe080)
            || tag == tagOf(0x2005, 0xe083) || tag == tagOf(0x2005, 0xe084) || tag == tagOf(0x2005, 0xe402);
    }

    // A plain value of `length` bytes at m_at, inside a list ending at `end`.
    Step value(std::uint32_t length, std::size_t end, bool unknownVR)
    {
        // Inside an item of defined length GDCM skips a byte after some odd lengths
        // (a Papyrus writer's padding).
        if (length == undefinedLength || (m_closedItems > 0 && length % 2 != 0))
            return Step::Unknown;
        if (length > m_size - m_at) {
            m_failedInClosedItem = m_closedItems > 0;
            return unknownVR && m_reading == Reading::AsWritten ? Step::PastEndUN : Step::PastEnd;
        }
        if (length > end - m_at)
            return Step::Unknown;
        m_at += length;
        return Step::Go;
    }

    // The element header at m_at, read the way the current reading does: its length
    // and whether it opens a sequence, m_at moved to its value.
    struct Header
    {
        std::uint32_t length = 0;
        bool sequence = false;
        bool unknownVR = false;
    };

    Step header(std::uint32_t tag, std::size_t end, Header& out)
    {
        if (m_syntax == Syntax::ImplicitLittle) {
            out.length = u32(m_at + 4);
            if (implicitQuirk(tag, out.length))
                return Step::Unknown;
            // Implicit VR: only an undefined length says sequence; GDCM keeps a
            // defined-length one as plain bytes.
            out.sequence = out.length == undefinedLength;
            m_at += 8;
            return Step::Go;
        }
        if (tag == tagOf(0x00ff, 0x4aa5) || (m_reading == Reading::ShortUN && shortUNStops(tag)))
            return Step::Unknown;
        const unsigned char* vr = m_data + m_at + 4;
        const VRKind kind = vrKind(vr);
        if (kind == VRKind::Invalid) {
            switch (m_reading) {
            case Reading::AsWritten:
                if (m_closedItems > 0)
                    return Step::Unknown;
                m_noVRAt = m_at;
                return Step::NoVR;
            case Reading::ShortLengths:
                if (tag == pixelDataTag)
                    return Step::Unknown;
                out.length = u16(m_at + 6);
                m_at += 8;
                return Step::Go;
            case Reading::Mixed:
                out.length = u32(m_at + 4);
                if (implicitQuirk(tag, out.length) || out.length == undefinedLength)
                    return Step::Unknown;
                m_at += 8;
                return Step::Go;
            case Reading::ShortUN:
                return Step::Fails;
            }
        }
        if (kind == VRKind::Short || (kind == VRKind::Unknown && m_reading == Reading::ShortUN)) {
            out.length = u16(m_at + 6);
            // GDCM reads a UL length of 6 as 4 in this group (a Siemens writer).
            if (out.length == 6 && tag >> 16 == 0x0009 && vr[0] == 'U' && vr[1] == 'L')
                return Step::Unknown;
            m_at += 8;
            return Step::Go;
        }
        if (end - m_at < 12)
            return Step::Unknown;
        out.length = u32(m_at + 8);
        m_at += 12;
        out.sequence = kind == VRKind::Sequence;
        out.unknownVR = kind == VRKind::Unknown;
        // An undefined UN length means an implicit VR sequence to GDCM.
        if (out.unknownVR && out.length == undefinedLength)
            return Step::Unknown;
        return Step::Go;
    }

    // The elements from m_at up to `end`; see Scope.
    Step elements(std::size_t end, int depth, Scope scope)
    {
        while (true) {
            if (m_at == end)
                return scope == Scope::DataSet ? Step::Fit : scope == Scope::ClosedItem ? Step::Go : Step::Unknown;
            if (end - m_at < 8)
                return Step::Unknown;
            const std::uint32_t tag = tagAt(m_at);
            if (tag >> 16 == 0xfffe) {
                if (tag == itemEndTag && scope == Scope::OpenItem) {
                    m_at += 8;
                    return Step::Go;
                }
                return Step::Unknown;
            }
            if (tag == pixelDataTag && scope == Scope::DataSet)
                return Step::Fit;

            Header element;
            Step step = header(tag, end, element);
            if (step != Step::Go)
                return step;
            if (element.sequence) {
                if (element.length == 0)
                    continue;
                const bool defined = element.length != undefinedLength;
                if (defined && element.length > end - m_at)
                    return Step::Unknown;
                step = items(defined ? m_at + element.length : end, defined, depth + 1);
            } else {
                step = value(element.length, end, element.unknownVR);
            }
            if (step != Step::Go)
                return step;
        }
    }

    // The items of a sequence, up to its delimiter or, for a defined length, `end`.
    Step items(std::size_t end, bool defined, int depth)
    {
        if (depth > maxDepth)
            return Step::Unknown;
        while (true) {
            if (defined && m_at == end)
                return Step::Go;
            if (end - m_at < 8)
                return Step::Unknown;
            const std::uint32_t tag = tagAt(m_at);
            const std::uint32_t length = u32(m_at + 4);
            m_at += 8;
            if (tag == sequenceEndTag && !defined)
                return Step::Go;
            if (tag != itemTag)
                return Step::Unknown;
            Step step;
            if (length == undefinedLength) {
                step = elements(end, depth, Scope::OpenItem);
            } else {
                if (length > end - m_at)
                    return Step::Unknown;
                ++m_closedItems;
                step = elements(m_at + length, depth, Scope::ClosedItem);
                --m_closedItems;
            }
            if (step != Step::Go)
                return step;
        }
    }

    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    Syntax m_syntax = Syntax::ExplicitLittle;
    Reading m_reading = Reading::AsWritten;
    bool m_bigEndian = false;
    int m_closedItems = 0;
    bool m_failedInClosedItem = false;
    std::size_t m_noVRAt = 0;
};

} // namespace

DeclaredLengths::Verdict DeclaredLengths::check(const unsigned char* data, std::size_t size)
{
    if (data == nullptr)
        return Verdict::Unknown;
    return Walk(data, size).run();
}
