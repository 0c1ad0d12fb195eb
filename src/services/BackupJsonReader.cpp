/*
 * Turns a JSON backup into settings and a stream of nights by running the same event handler over
 * the input twice. The first pass has no sink: it checks the syntax, gathers the settings and
 * counts the "sessions" members. The second pass takes that count as its target and builds nights
 * only inside that occurrence, handing each one to the sink as its object closes. Within a pass, a
 * stack of contexts decides what an event means, and a depth counter swallows containers that are
 * of no interest. A handler method that returns false ends the parse, which then counts as failed.
 */
#include "services/BackupJsonReader.h"
#include "services/ExportDates.h"
#include <QFile>
#include <rapidjson/filereadstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {
// Iterative parsing keeps deeply nested junk off the call stack. Numbers arrive as their text and
// are converted by std::from_chars, which is exact (every double reads back as written) and has
// none of the undefined behaviour of RapidJSON 1.1's own full-precision conversion.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag |
                                 rapidjson::kParseValidateEncodingFlag |
                                 rapidjson::kParseNumbersAsStringsFlag;

// One JSON leaf value on its way to a field. The default kind, null, also stands for a value of an
// unusable type, so passing an empty Scalar resets a field. The text is a view into the parser's
// memory and holds only during the callback; whatever outlives the callback has to be copied.
struct Scalar {
    enum class Kind { null, boolean, integer, real, string } kind = Kind::null;
    bool boolean = false;
    long long integer = 0;
    double real = 0;
    std::string_view text;

    // Integers are widened to double, so a member written as 70 or 70.0 gives the same result.
    std::optional<double> number() const {
        if (kind == Kind::integer)
            return double(integer);
        if (kind == Kind::real)
            return real;
        return std::nullopt;
    }
    // A value beyond the float range counts as no usable number rather than an infinity.
    std::optional<float> float32() const {
        const auto value = number();
        if (!value || std::fabs(*value) > double(FLT_MAX))
            return std::nullopt;
        return float(*value);
    }
    // Accepts a real with a whole value: 3.0 gives 3, while 3.5 and 3e9 give nothing. The range is
    // checked before the cast because converting an out-of-range double to int is undefined.
    std::optional<int> int32() const {
        const auto value = number();
        if (!value || *value != std::trunc(*value) || *value < INT_MIN || *value > INT_MAX)
            return std::nullopt;
        return int(*value);
    }
    std::optional<QString> string() const {
        if (kind != Kind::string)
            return std::nullopt;
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    std::optional<bool> flag() const {
        return kind == Kind::boolean ? std::optional<bool>(boolean) : std::nullopt;
    }
};

// The containers whose content is interpreted. A skipped container never gets an entry here; it is
// only counted in skipDepth_.
enum class Ctx { top, settings, sessions, night, stringList, segments, segment };
enum class ListTarget { factors, remedies };

class Handler {
public:
    // A null sink makes a scanning pass that builds no night. Otherwise targetSessions is the
    // 1-based occurrence of "sessions" to build from. Scan and sink are held by reference and
    // pointer and must outlive the handler.
    Handler(BackupScan& scan, const BackupJsonReader::NightSink* sink, int targetSessions)
        : scan_(scan), sink_(sink), target_(targetSessions) {}

    const NightSkips& skips() const { return skips_; }

    bool Null() { return scalar({}); }
    bool Bool(bool b) { return scalar({Scalar::Kind::boolean, b, 0, 0, {}}); }
    // With numbers delivered as text the parser calls RawNumber instead of the typed number
    // callbacks, but its template still needs them to compile.
    bool Int(int i) { return integer(i); }
    bool Uint(unsigned u) { return integer(u); }
    bool Int64(int64_t i) { return integer(i); }
    bool Uint64(uint64_t u) {
        if (u > uint64_t(LLONG_MAX))
            return Double(double(u));
        return integer((long long)u);
    }
    bool Double(double d) { return scalar({Scalar::Kind::real, false, 0, d, {}}); }
    // A number beyond the range of a double counts as no number; the file still parses.
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        const std::string_view text(s, n);
        // Text without a point or exponent is tried as an integer first. One too large for long
        // long, such as 9223372036854775808, falls through and becomes a real.
        if (text.find_first_of(".eE") == std::string_view::npos) {
            long long i = 0;
            const auto r = std::from_chars(s, s + n, i);
            if (r.ec == std::errc() && r.ptr == s + n)
                return integer(i);
        }
        double d = 0;
        const auto r = std::from_chars(s, s + n, d);
        // 1e400 ends here and is passed on as null, so its member is treated like one of the wrong
        // type.
        if (r.ec != std::errc() || r.ptr != s + n)
            return scalar({});
        return Double(d);
    }
    bool String(const char* s, rapidjson::SizeType n, bool) {
        return scalar({Scalar::Kind::string, false, 0, 0, std::string_view(s, n)});
    }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        // Keys inside a skipped container are ignored.
        if (skipDepth_ == 0)
            key_.assign(s, n);
        return true;
    }
    bool StartObject() { return open(true); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(false); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    bool integer(long long i) { return scalar({Scalar::Kind::integer, false, i, 0, {}}); }

    bool scalar(const Scalar& v) {
        // Values in a skipped container are still checked for syntax by the parser but change no
        // state.
        if (skipDepth_ > 0)
            return true;
        if (stack_.empty()) {
            scan_.topLevelObject = false;
            scan_.otherTopLevel = true;
            return false; // nothing below a non-object top level matters
        }
        switch (stack_.back()) {
        case Ctx::top: topMember(false, false); break;
        case Ctx::settings: setting(v); break;
        // A bare value among the nights makes the whole array unusable, whatever the other
        // elements are.
        case Ctx::sessions: scan_.sessionsUsable = false; break;
        case Ctx::night: nightField(v); break;
        case Ctx::stringList:
            if (auto s = v.string())
                list_.append(*s);
            else
                listOk_ = false;
            break;
        case Ctx::segments: segmentsOk_ = false; break;
        case Ctx::segment: segmentField(v); break;
        }
        return true;
    }

    bool open(bool isObject) {
        // For an unknown member {"a": [1]}, the object sets the depth to 1, the array raises it to
        // 2, and the two closings bring it back to 0, where interpretation resumes.
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return true;
        }
        if (stack_.empty()) {
            scan_.topLevelObject = isObject;
            scan_.otherTopLevel = !isObject;
            stack_.push_back(Ctx::top);
            // An array at the top level returns false and stops the parse at once, so such a scan
            // ends with parsed false and otherTopLevel true.
            return isObject;
        }
        switch (stack_.back()) {
        case Ctx::top: topMember(isObject, !isObject); break;
        // A container can't be a setting's value. The empty Scalar records the key as present
        // without a value, and then the content is skipped.
        case Ctx::settings: setting({}); skipDepth_ = 1; break;
        case Ctx::sessions: sessionElement(isObject); break;
        case Ctx::night: nightContainer(isObject); break;
        case Ctx::stringList: listOk_ = false; skipDepth_ = 1; break;
        case Ctx::segments:
            if (isObject) {
                // Starts from the defaults, so members missing from this segment don't keep the
                // previous segment's values.
                segment_ = {};
                stack_.push_back(Ctx::segment);
            } else {
                segmentsOk_ = false;
                skipDepth_ = 1;
            }
            break;
        case Ctx::segment: segmentField({}); skipDepth_ = 1; break;
        }
        return true;
    }

    bool close() {
        if (skipDepth_ > 0) {
            --skipDepth_;
            return true;
        }
        // The stack is not empty here: each close that isn't a skipped one matches an earlier
        // push.
        const Ctx closing = stack_.back();
        stack_.pop_back();
        switch (closing) {
        // Only the end of a night can stop the parse from here, when the sink returns false.
        case Ctx::night: return finishNight();
        case Ctx::stringList:
            // A list with any element that isn't a string is dropped whole. The field then stays
            // empty, since nightContainer cleared it on opening.
            if (listOk_)
                (listTarget_ == ListTarget::factors ? night_.fields.factorIDs
                                                    : night_.fields.remedyIDs) = list_;
            break;
        case Ctx::segments:
            if (segmentsOk_)
                night_.segments = std::move(segments_);
            // Drops rejected segments, and gives the vector a known state after the move.
            segments_ = {};
            break;
        case Ctx::segment: segments_.push_back(segment_); break;
        default: break;
        }
        return true;
    }

    void topMember(bool isObject, bool isArray) {
        if (key_ == "version" || key_ == "exportDate" || key_ == "settings" || key_ == "sessions")
            scan_.backupMembers = true;
        if (key_ == "settings") {
            // Clears what an earlier "settings" member gave, even when this one is null or an
            // array, so the last occurrence decides.
            scan_.settings = {};
            if (isObject)
                stack_.push_back(Ctx::settings);
            else if (isArray)
                skipDepth_ = 1;
        } else if (key_ == "sessions") {
            ++scan_.sessionsMembers;
            scan_.sessionsUsable = isArray;
            // With two "sessions" members the first pass counts 2, so the second pass builds
            // nothing at occurrence 1 and the nights of occurrence 2. An unusable last member thus
            // never falls back to an earlier one.
            building_ = isArray && sink_ && scan_.sessionsMembers == target_;
            if (isArray)
                stack_.push_back(Ctx::sessions);
            else if (isObject)
                skipDepth_ = 1;
        } else if (isObject || isArray) {
            skipDepth_ = 1;
        }
    }

    void setting(const Scalar& v) {
        auto& s = scan_.settings;
        const QString key = QString::fromStdString(key_);
        // The key is recorded before its value is judged, and once even if it repeats. That is how
        // applyTo can report a setting that was in the file but had the wrong type.
        if (BackupSettingsValues::keys().contains(key) && !s.present.contains(key))
            s.present.append(key);
        if (key_ == "userWeight") s.userWeight = v.number();
        else if (key_ == "userHeight") s.userHeight = v.number();
        else if (key_ == "sensitivityLevel") s.sensitivityLevel = v.int32();
        else if (key_ == "recordingMode") s.recordingMode = v.string();
        else if (key_ == "storageLimitMB") s.storageLimitMB = v.int32();
        else if (key_ == "colorSkin") s.colorSkin = v.string();
        else if (key_ == "appTheme") s.appTheme = v.string();
        else if (key_ == "disclaimerEnabled") s.disclaimerEnabled = v.flag();
        else if (key_ == "screenDimDelay") s.screenDimDelay = v.int32();
    }

    void sessionElement(bool isObject) {
        if (!isObject) {
            scan_.sessionsUsable = false;
            building_ = false;
        }
        // On the scanning pass each night is skipped as a whole: its syntax is validated but its
        // fields are not looked at.
        if (isObject && building_) {
            // All per-night state is reset before the night opens. The previous night_ may have
            // been moved to the sink, and an absent id or date must not be taken from it.
            night_ = {};
            idText_.reset();
            startText_.reset();
            endGiven_ = false;
            stack_.push_back(Ctx::night);
        } else {
            skipDepth_ = 1;
        }
    }

    // Every occurrence of a key first resets its field, so the last occurrence decides.
    void nightField(const Scalar& v) {
        // Scores of the wrong type or out of range become 0, while a rest rating or notes become
        // absent.
        auto& f = night_.fields;
        if (key_ == "id") {
            // Copied as text and checked only in finishNight, once it is certain that no later
            // "id" replaces it.
            idText_ = v.kind == Scalar::Kind::string ? std::optional(std::string(v.text)) : std::nullopt;
        } else if (key_ == "startDate") {
            startText_ = v.kind == Scalar::Kind::string ? std::optional(std::string(v.text)) : std::nullopt;
        } else if (key_ == "endDate") {
            f.endDate.reset();
            // Tells an end that is text but unreadable, which counts as dropped, from null or a
            // number, which count as no end given.
            endGiven_ = v.kind == Scalar::Kind::string;
            if (endGiven_)
                f.endDate = parseIsoDateUtc(v.text);
        } else if (key_ == "snoreScore") f.snoreScore = v.float32().value_or(0);
        else if (key_ == "breathFlowScore") f.breathFlowScore = v.float32().value_or(0);
        else if (key_ == "bdi") f.bdi = v.float32().value_or(0);
        else if (key_ == "breathingRate") f.breathingRate = v.float32().value_or(0);
        else if (key_ == "restRating") f.restRating = v.int32();
        else if (key_ == "notes") f.notes = v.string();
        else if (key_ == "factorIDs") f.factorIDs.clear();
        else if (key_ == "remedyIDs") f.remedyIDs.clear();
        else if (key_ == "recordingMode") f.recordingMode = v.string().value_or(QStringLiteral("Snore Only"));
        else if (key_ == "segments") night_.segments.clear();
    }

    void nightContainer(bool isObject) {
        // The reset comes first for every container, so an object given for "notes" also clears
        // notes read earlier in the same night.
        nightField({});
        if (!isObject && (key_ == "factorIDs" || key_ == "remedyIDs")) {
            listTarget_ = key_ == "factorIDs" ? ListTarget::factors : ListTarget::remedies;
            list_.clear();
            listOk_ = true;
            stack_.push_back(Ctx::stringList);
        } else if (!isObject && key_ == "segments") {
            segments_.clear();
            segmentsOk_ = true;
            stack_.push_back(Ctx::segments);
        } else {
            skipDepth_ = 1;
        }
    }

    void segmentField(const Scalar& v) {
        if (key_ == "startTime") {
            segment_.startTime = v.number().value_or(0);
        } else if (key_ == "energydB") {
            segment_.energydB = v.float32().value_or(0);
        } else if (key_ == "snoreLevel") {
            // An unknown or missing text falls back to silence, so one odd segment doesn't cost
            // the night.
            const auto level = enumFromRaw<SnoreLevel>(v.string().value_or(QString()));
            segment_.level = level.value_or(SnoreLevel::silence);
        } else if (key_ == "breathLabel") {
            const std::string_view text = v.kind == Scalar::Kind::string ? v.text : "";
            segment_.label = text == "Reduced" ? BreathLabel::reduced
                             : text == "Low"   ? BreathLabel::low
                                               : BreathLabel::normal;
        }
    }

    bool finishNight() {
        // A rejected night returns true so that the parse goes on to the next one. The id is
        // checked first, so a night with a bad id and a bad start counts once, under badId.
        if (!idText_ || !isUuidText(*idText_)) {
            ++skips_.badId;
            return true;
        }
        const auto start = startText_ ? parseIsoDateUtc(*startText_) : std::nullopt;
        if (!start) {
            ++skips_.badStart;
            return true;
        }
        // A night cannot end before it starts; it keeps its start, as with no end at all. An end in
        // the start's own second is kept: the backup writes whole seconds.
        if (endGiven_ && (!night_.fields.endDate || *night_.fields.endDate < *start)) {
            night_.fields.endDate.reset();
            ++skips_.endDatesDropped;
        }
        night_.fields.id = QUuid::fromString(QLatin1String(idText_->data(), qsizetype(idText_->size())));
        night_.fields.startDate = *start;
        // The night is moved out, so night_ must not be read again until sessionElement has reset
        // it. A false from the sink travels up through close and ends the parse as an error.
        return (*sink_)(std::move(night_));
    }

    BackupScan& scan_;
    const BackupJsonReader::NightSink* sink_;
    int target_;
    // Innermost interpreted container last; it stays unchanged while skipDepth_ is above 0.
    std::vector<Ctx> stack_;
    int skipDepth_ = 0;
    // Name of the latest member outside skipped content. A container's handler reads it on
    // opening, before inner keys overwrite it.
    std::string key_;
    // True while inside the chosen "sessions" array on the second pass.
    bool building_ = false;
    ImportedNight night_;
    std::optional<std::string> idText_;
    std::optional<std::string> startText_;
    bool endGiven_ = false; ///< the night's endDate is a string (parsed or not)
    NightSkips skips_;
    QStringList list_;
    ListTarget listTarget_ = ListTarget::factors;
    bool listOk_ = true;
    std::vector<ImportedSegment> segments_;
    bool segmentsOk_ = true;
    ImportedSegment segment_;
};

// A parse counts only when it consumed the input to its very end: the parser stops at a NUL
// byte as if the input ended there.
// `stop`, when given, receives the byte where a failed parse stopped.
template <typename Stream>
bool parseAll(Stream& stream, std::size_t total, Handler& handler, std::size_t* stop) {
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, handler);
    // If a complete object is followed by a NUL at byte 40 of a 100-byte input, the parser reports
    // no error, but Tell gives 40 and the parse fails with stop at 40.
    const bool ok = !result.IsError() && stream.Tell() == total;
    if (!ok && stop)
        *stop = result.IsError() ? result.Offset() : stream.Tell();
    return ok;
}

// A UTF-8 byte-order mark, as some editors write before the text: skipped, as JSON readers do.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// Less one for the literal's terminating NUL, which leaves the mark's 3 bytes.
constexpr std::size_t kByteOrderMarkLength = sizeof kByteOrderMark - 1;

bool startsWithByteOrderMark(const char* bytes, std::size_t size) {
    return size >= kByteOrderMarkLength && std::memcmp(bytes, kByteOrderMark, kByteOrderMarkLength) == 0;
}

bool parseFile(const QString& path, Handler& handler, std::size_t* stop = nullptr) {
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    // When the file can't be opened, stop is left untouched, so a scan keeps an errorOffset of 0.
    if (!file)
        return false;
    struct stat info {};
    bool ok = false;
    // Only a regular file is read, because its size is what parseAll compares the consumed length
    // with.
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
        char head[kByteOrderMarkLength] = {};
        const std::size_t read = std::fread(head, 1, sizeof head, file);
        const std::size_t skipped = startsWithByteOrderMark(head, read) ? kByteOrderMarkLength : 0;
        // Goes back to byte 0, or to byte 3 after a mark, since the check above has already
        // consumed the head.
        if (std::fseek(file, long(skipped), SEEK_SET) == 0) {
            char buffer[1 << 16];
            rapidjson::FileReadStream stream(file, buffer, sizeof buffer);
            ok = parseAll(stream, std::size_t(info.st_size) - skipped, handler, stop);
            // The stream counts from after the mark; adding its length turns the position into one
            // in the file, so 10 becomes 13.
            if (!ok && stop)
                *stop += skipped;
        }
    }
    std::fclose(file);
    return ok;
}

bool parseBytes(const QByteArray& bytes, Handler& handler, std::size_t* stop = nullptr) {
    const std::size_t skipped =
        startsWithByteOrderMark(bytes.constData(), std::size_t(bytes.size())) ? kByteOrderMarkLength : 0;
    // The stream reads the array in place, so bytes must stay alive and unchanged during the
    // parse.
    rapidjson::MemoryStream stream(bytes.constData() + skipped, std::size_t(bytes.size()) - skipped);
    const bool ok = parseAll(stream, std::size_t(bytes.size()) - skipped, handler, stop);
    if (!ok && stop)
        *stop += skipped;
    return ok;
}
} // namespace

BackupScan BackupJsonReader::scanFile(const QString& path) {
    BackupScan scan;
    // No sink and target 0: the handler only validates and gathers.
    Handler handler(scan, nullptr, 0);
    scan.parsed = parseFile(path, handler, &scan.errorOffset);
    return scan;
}

BackupScan BackupJsonReader::scanBytes(const QByteArray& bytes) {
    BackupScan scan;
    Handler handler(scan, nullptr, 0);
    scan.parsed = parseBytes(bytes, handler, &scan.errorOffset);
    return scan;
}

namespace {
template <typename Parse>
bool readNights(const BackupScan& first, const BackupJsonReader::NightSink& sink, NightSkips* skips,
                Parse parse) {
    // A valid backup without a usable "sessions" array is a success with no nights: the sink isn't
    // called and skips isn't written.
    if (!first.parsed || !first.topLevelObject || !first.sessionsUsable)
        return first.parsed && first.topLevelObject;
    // The second pass fills its own scan, which shows whether the input changed in between, for
    // instance to another number of "sessions" members. By then nights may already have reached
    // the sink, so a caller must be ready to discard them on false.
    BackupScan again;
    Handler handler(again, &sink, first.sessionsMembers);
    const bool ok = parse(handler) && again.sessionsUsable && again.sessionsMembers == first.sessionsMembers;
    // Filled in on failure too, with the counts up to where reading stopped.
    if (skips)
        *skips = handler.skips();
    return ok;
}
} // namespace

bool BackupJsonReader::readNightsFromFile(const QString& path, const BackupScan& scan,
                                          const NightSink& sink, NightSkips* skips) {
    // No stop position is passed, so a failure on the second pass is reported by the result alone.
    return readNights(scan, sink, skips, [&](Handler& h) { return parseFile(path, h); });
}

bool BackupJsonReader::readNightsFromBytes(const QByteArray& bytes, const BackupScan& scan,
                                           const NightSink& sink, NightSkips* skips) {
    return readNights(scan, sink, skips, [&](Handler& h) { return parseBytes(bytes, h); });
}
