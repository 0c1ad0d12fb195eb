/*
 * Packs a night's segments into one byte array and unpacks them again, storing fields as columns
 * and repeated strings as dictionary codes. encodeSegments writes through Writer; decodeSegments
 * reads the header and dictionary through Reader, checks that the rest has exactly the size the
 * header implies, then reads the columns by offset. decodeStoredBlock wraps the decoder with a
 * checksum test before it and a count test after it. The bytes carry no field tags, so both
 * directions must keep the same order and widths.
 */
#include "models/SegmentBlock.h"
#include <QHash>
#include <QtEndian>
#include <bit>
#include <cstring>
#include <zlib.h>

namespace {
// decodeSegments refuses any other number, so a new layout needs a new value here and a decoder
// that still handles blocks stored as 1.
constexpr quint8 kFormat = 1;

// Appends to the caller's array, which must outlive the writer. The number of bytes written is the
// size of T, which is why callers cast to quint8 or quint32 first.
class Writer {
public:
    explicit Writer(QByteArray& out) : out_(out) {}
    template <typename T> void put(T value) {
        value = qToLittleEndian(value);
        out_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    // Reinterprets the bits instead of converting the number, so negative zero and NaN patterns
    // survive, and the byte swap works on an integer.
    void putReal(double v) { put(std::bit_cast<quint64>(v)); }
    void putReal(float v) { put(std::bit_cast<quint32>(v)); }
    void putString(const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        put(quint32(utf8.size()));
        out_.append(utf8);
    }

private:
    QByteArray& out_;
};

// Refers to the caller's array without copying it. get() and getString() check the bytes left
// before reading, but skip() and here() do not, so has() must succeed before them.
class Reader {
public:
    explicit Reader(const QByteArray& in) : in_(in) {}
    template <typename T> bool get(T& value) {
        if (in_.size() - pos_ < qsizetype(sizeof value))
            return false;
        // Copied rather than read through a cast pointer, because after strings of odd length pos_
        // may not be aligned for T.
        std::memcpy(&value, in_.constData() + pos_, sizeof value);
        value = qFromLittleEndian(value);
        pos_ += sizeof value;
        return true;
    }
    bool getString(QString& s) {
        quint32 length = 0;
        if (!get(length) || in_.size() - pos_ < qsizetype(length))
            return false;
        s = QString::fromUtf8(in_.constData() + pos_, qsizetype(length));
        pos_ += length;
        return true;
    }
    bool has(qsizetype bytes) const { return in_.size() - pos_ >= bytes; }
    bool atEnd() const { return pos_ == in_.size(); }
    const char* here() const { return in_.constData() + pos_; }
    void skip(qsizetype bytes) { pos_ += bytes; }

private:
    const QByteArray& in_;
    qsizetype pos_ = 0;
};

template <typename T> T loadLE(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return qFromLittleEndian(v);
}

// The quint8 cast stops sign extension where char is signed: byte 0xC8 must give 200, not
// 4294967240.
quint32 code(const char* codes, quint8 width, std::size_t i) {
    return width == 1 ? quint8(codes[i]) : loadLE<quint32>(codes + i * 4);
}
} // namespace

QByteArray encodeSegments(const std::vector<SegmentPtr>& segments) {
    QHash<QString, quint32> index;
    QStringList dictionary;
    // Hands out codes in order of first appearance, shared by levels and labels: Quiet/Normal then
    // Loud/Normal gives 0, 1 and 2, 1.
    auto codeOf = [&](const QString& s) {
        auto it = index.constFind(s);
        if (it != index.constEnd())
            return *it;
        dictionary.append(s);
        return *index.insert(s, quint32(dictionary.size() - 1));
    };
    std::vector<quint32> levels, labels;
    levels.reserve(segments.size());
    labels.reserve(segments.size());
    for (const auto& s : segments) {
        levels.push_back(codeOf(s->snoreLevel()));
        labels.push_back(codeOf(s->breathLabelRaw()));
    }
    // 256 strings still fit in one byte, as codes run from 0 to 255. The width is known only once
    // all strings are coded, so the codes are collected before anything is written.
    const quint8 width = dictionary.size() <= 256 ? 1 : 4;

    QByteArray out;
    out.reserve(qsizetype(16 + segments.size() * (12 + 2 * width)));
    Writer w(out);
    w.put(kFormat);
    w.put(quint32(segments.size()));
    w.put(quint32(dictionary.size()));
    for (const auto& s : dictionary)
        w.putString(s);
    w.put(width);
    for (const auto& s : segments)
        w.putReal(s->startTime());
    for (const auto& s : segments)
        w.putReal(s->energydB());
    // Levels before labels: decodeSegments derives the start of the label column from the end of
    // the level column.
    for (const auto* codes : {&levels, &labels})
        for (quint32 c : *codes)
            width == 1 ? w.put(quint8(c)) : w.put(c);
    return out;
}

std::optional<std::vector<SegmentPtr>> decodeSegments(const QByteArray& data) {
    Reader r(data);
    quint8 format = 0, width = 0;
    quint32 count = 0, dictSize = 0;
    if (!r.get(format) || format != kFormat || !r.get(count) || !r.get(dictSize))
        return std::nullopt;
    QStringList dictionary;
    for (quint32 i = 0; i < dictSize; ++i) {
        QString s;
        if (!r.getString(s))
            return std::nullopt;
        dictionary.append(s);
    }
    // The 12 is 8 bytes of start time plus 4 of energy: 5,760 segments at width 1 need 80,640
    // bytes. Checking this before segments.reserve() keeps a damaged count from requesting far
    // more memory than the data justifies.
    if (!r.get(width) || (width != 1 && width != 4) || !r.has(qsizetype(count) * (12 + 2 * width)))
        return std::nullopt;
    const char* times = r.here();
    r.skip(qsizetype(count) * (12 + 2 * width));
    if (!r.atEnd())
        return std::nullopt;
    const char* energies = times + std::size_t(count) * 8;
    const char* levels = energies + std::size_t(count) * 4;
    const char* labels = levels + std::size_t(count) * width;

    std::vector<SegmentPtr> segments;
    segments.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const quint32 level = code(levels, width, i), label = code(labels, width, i);
        // Codes index the dictionary directly, so one past its end makes the whole block
        // malformed.
        if (level >= dictSize || label >= dictSize)
            return std::nullopt;
        segments.push_back(std::make_shared<SleepSegment>(
            std::bit_cast<double>(loadLE<quint64>(times + i * 8)), dictionary[level],
            dictionary[label], std::bit_cast<float>(loadLE<quint32>(energies + i * 4))));
    }
    return segments;
}

quint32 segmentBlockChecksum(const QByteArray& data) {
    return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(data.constData()), std::size_t(data.size())));
}

std::optional<std::vector<SegmentPtr>> decodeStoredBlock(const QByteArray& data, qint64 count,
                                                         std::optional<qint64> checksum,
                                                         QString* damage) {
    // A flipped bit in a time or energy value still decodes, and the checksum is what reveals it.
    // Blocks without a checksum get just the layout and count tests.
    if (checksum && quint32(*checksum) != segmentBlockChecksum(data)) {
        *damage = QStringLiteral("its segment data does not match its checksum");
        return std::nullopt;
    }
    auto segments = decodeSegments(data);
    if (!segments) {
        *damage = QStringLiteral("its segment data is cut short or malformed");
        return std::nullopt;
    }
    // A block can be well formed and still disagree with the count stored beside it.
    if (qint64(segments->size()) != count) {
        *damage = QStringLiteral("its segment data holds %1 segments, not the %2 stored")
                      .arg(segments->size()).arg(count);
        return std::nullopt;
    }
    return segments;
}
