/*
 * Turns a mouse script's text into checked events and an end, one item per call, and writes the
 * same line forms back out. Bytes come in by chunks, are decoded to UTF-8 where they are UTF-16,
 * and wait in one buffer; lines are cut from it, split into fields and checked against the lines
 * before them. The first error or the end of the script is kept and given again on each later
 * call, until a rewind. A script can be checked whole and then read again from its start, or
 * collected at once from a text in memory.
 */
#include "hosts/shared/session/mouse_script.h"

#include <cerrno>
#include <cstring>

#include "hosts/shared/options/command_line.h"
#include "hosts/shared/options/message_text.h"
#include "hosts/shared/process/console_read.h"
#include "hosts/shared/process/input_file.h"

namespace frontend {
namespace {

bool IsBlank(char ch) {
  return ch == ' ' || ch == '\t';
}

// The first few fields of a line, and how many it has in all.
struct Fields {
  // Four fields make the longest valid line. Further ones are counted but not kept, so an error
  // can still tell how many were found.
  static constexpr size_t kKept = 4;
  std::string_view field[kKept];
  size_t count = 0;
  std::string_view operator[](size_t i) const { return i < kKept ? field[i] : std::string_view(); }
};

// The fields are views into the line, so they are valid only as long as its text is.
Fields SplitFields(std::string_view line) {
  Fields fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    // Blanks at the line's end leave nothing between start and i, which is no field.
    if (i > start) {
      if (fields.count < Fields::kKept) fields.field[fields.count] = line.substr(start, i - start);
      ++fields.count;
    }
  }
  return fields;
}

struct Field {
  const char* name;
  uint64_t max;
};

// In the order of an event line's fields. The narrowing casts at the end of Parse rely on these
// limits.
constexpr Field kFields[] = {
    {"read", UINT64_MAX},
    {"buttons", kScriptMaxButtons},
    {"x", kScriptMaxX},
    {"y", kScriptMaxY},
};

// One whole number in min..max (decimal digits only: no sign, no base
// prefix), or the error that names the field.
std::optional<std::string> ParseBounded(std::string_view name, std::string_view text, uint64_t min,
                                        uint64_t max, uint64_t& value) {
  // Tested first, so that what ParseDecimal then refuses can be reported as a matter of range:
  // "-1" is not a whole number, while an end frame of 0 is out of range.
  if (text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::string(name) + ": not a whole number: " + Quoted(text);
  }
  const std::optional<uint64_t> parsed = ParseDecimal(text, min, max);
  if (!parsed) {
    return std::string(name) + " " + Printable(text) + " out of range " + std::to_string(min) +
           ".." + std::to_string(max);
  }
  value = *parsed;
  return std::nullopt;
}

// "end key F", "end buttons F" or "end signal S F"; an error message or nothing.
std::optional<std::string> ParseEnd(const Fields& fields, ScriptEnd& end) {
  const std::string_view kind = fields[1];
  const bool isSignal = kind == "signal";
  if (kind != "key" && kind != "buttons" && !isSignal) {
    return "expected an end line 'end key F', 'end buttons F' or 'end signal S F'";
  }
  // The count takes in the word "end" itself, and the frame is the last field: index 2 of "end key
  // 5", index 3 of "end signal 2 5".
  const size_t wanted = isSignal ? 4 : 3;
  if (fields.count != wanted) {
    return "expected " +
           std::string(isSignal ? "end signal S F" : "end " + std::string(kind) + " F") +
           ", found " + std::to_string(fields.count) + " fields";
  }
  uint64_t signal = 0;
  if (isSignal) {
    // A number too large for 64 bits is no stop signal either.
    if (auto error = ParseBounded("end signal", fields[2], 0, UINT64_MAX, signal);
        error && fields[2].find_first_not_of("0123456789") != std::string_view::npos) {
      return error;
    }
    // A number past 64 bits left signal at 0, as ParseBounded stores a value only on success, and
    // 0 is refused here too.
    if (!IsScriptStopSignal(signal)) {
      return "end signal " + Printable(fields[2]) +
             ": not a stop signal that a run records (1 SIGHUP, 2 SIGINT, 15 SIGTERM)";
    }
  }
  uint64_t frame = 0;
  if (auto error = ParseBounded("end frame", fields[wanted - 1], 1, kScriptMaxFrame, frame)) {
    return error;
  }
  // The result is written only after every check has passed; for a key or buttons end the signal
  // is 0.
  end.kind = isSignal        ? ScriptEndKind::kSignal
             : kind == "key" ? ScriptEndKind::kKey
                             : ScriptEndKind::kButtons;
  end.frame = frame;
  end.signal = static_cast<int>(signal);
  return std::nullopt;
}

constexpr size_t kReadChunk = 1 << 16;

// A size in whole MiB where it is one, else in bytes.
std::string SizeText(uint64_t bytes) {
  // 3145728 gives "3 MiB", 1500000 gives "1500000 bytes".
  if (bytes % (uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// The fields stand in the order Parse expects, so read 120, buttons 1 at 300, 50 becomes "120 1
// 300 50".
std::string ScriptEventLine(const ScriptEvent& event) {
  return std::to_string(event.read) + " " + std::to_string(event.buttons) + " " +
         std::to_string(event.x) + " " + std::to_string(event.y) + "\n";
}

std::string ScriptEndLine(const ScriptEnd& end) {
  const std::string frame = std::to_string(end.frame);
  switch (end.kind) {
    case ScriptEndKind::kKey: return "end key " + frame + "\n";
    case ScriptEndKind::kButtons: return "end buttons " + frame + "\n";
    case ScriptEndKind::kSignal:
      return "end signal " + std::to_string(end.signal) + " " + frame + "\n";
  }
  return {};
}

std::unique_ptr<ScriptReader> ScriptReader::Open(const std::string& path, std::string& error) {
  int cause = 0;
  std::unique_ptr<InputFile> input = InputFile::Open(path, cause);
  if (!input) {
    error = "cannot read " + Printable(path) + ": " + InputOpenErrorText(cause);
    return nullptr;
  }
  return std::make_unique<ScriptReader>(std::move(input), path);
}

// The name is made printable once, here; the messages then use name_ as it is.
ScriptReader::ScriptReader(std::unique_ptr<InputFile> input, std::string_view name)
    : input_(std::move(input)), name_(Printable(name)) {}

ScriptReader::ScriptReader(int fd, std::string_view name)
    : ScriptReader(std::make_unique<InputFile>(fd), name) {}

// With no input behind it, the text counts as ended from the start, which keeps Fill from touching
// the null input_. Fill never looks for the encoding then, so it is found here.
ScriptReader::ScriptReader(std::string text, std::string_view name)
    : name_(Printable(name)), buffer_(std::move(text)), inputEnded_(true) {
  FindEncoding();
}

ScriptReader::~ScriptReader() = default;

// False for a text in memory too, although Rewind works on one.
bool ScriptReader::Seekable() const {
  return input_ && input_->Seekable();
}

bool ScriptReader::Spool(uint64_t limit) {
  return input_ && input_->KeepCopy(limit);
}

bool ScriptReader::SpoolFailed() const {
  return input_ && input_->CopyError() != 0;
}

// Appends one chunk of input to the buffer; false when none came.
bool ScriptReader::Fill() {
  // This comes before the erase below: a text in memory keeps the lines already given, which
  // Rewind needs.
  if (inputEnded_ || stopped_ || readError_ != 0) return false;
  // Dropping the lines already given moves the rest to the front, which ends the life of the last
  // line's view.
  if (start_ > 0) {
    // If the first read brought a lone LF, that line is given before the encoding is known; the
    // bytes after it must not pass for a byte-order mark.
    if (encoding_ == Encoding::kUnknown) encoding_ = Encoding::kUtf8;  // a line came before
    buffer_.erase(0, start_);
    start_ = 0;
  }
  // UTF-16 is gathered apart, since a chunk may end in the middle of a character.
  const bool utf16 = encoding_ == Encoding::kUtf16Le || encoding_ == Encoding::kUtf16Be;
  std::string& into = utf16 ? undecoded_ : buffer_;
  const size_t had = into.size();
  into.resize(had + kReadChunk);
  const std::ptrdiff_t n = input_->Read(into.data() + had, kReadChunk);
  into.resize(had + static_cast<size_t>(n > 0 ? n : 0));
  if (n == kReadStopped) {
    stopped_ = true;
  } else if (n < 0) {
    // 0 in readError_ means no error, so a failure that left errno at 0 is kept as EIO.
    readError_ = errno != 0 ? errno : EIO;
  } else if (n == 0) {
    inputEnded_ = true;
  }
  // Done even when nothing was read: the end of the input settles the encoding of a single byte
  // and turns a cut-off UTF-16 character into U+FFFD. The buffer can thus grow although false is
  // returned.
  if (encoding_ == Encoding::kUnknown) {
    FindEncoding();  // which decodes what UTF-16 it finds
  } else if (encoding_ == Encoding::kUtf16Le || encoding_ == Encoding::kUtf16Be) {
    DecodeUtf16();
  }
  return n > 0;
}

// The first two bytes say whether the input is UTF-16, once they are read
// (or the input ended before); UTF-16's bytes then go to be decoded.
void ScriptReader::FindEncoding() {
  const bool more = !inputEnded_ && !stopped_ && readError_ == 0;
  if (buffer_.size() < 2 && more) return;
  encoding_ = Encoding::kUtf8;
  if (buffer_.starts_with("\xFF\xFE")) encoding_ = Encoding::kUtf16Le;
  if (buffer_.starts_with("\xFE\xFF")) encoding_ = Encoding::kUtf16Be;
  if (encoding_ == Encoding::kUtf8) return;
  // start_ is 0 whenever this runs, so the whole buffer is raw input; the decoded text takes its
  // place.
  undecoded_ = std::move(buffer_);
  buffer_.clear();
  DecodeUtf16();
}

// The whole UTF-16 characters read, as UTF-8 (the byte-order mark too,
// which the first line then drops as a UTF-8 one); a surrogate without its
// other half, or an odd byte at the end, is U+FFFD.
void ScriptReader::DecodeUtf16() {
  const bool little = encoding_ == Encoding::kUtf16Le;
  const auto unitAt = [&](size_t i) {
    const auto a = static_cast<unsigned char>(undecoded_[i]);
    const auto b = static_cast<unsigned char>(undecoded_[i + 1]);
    return little ? static_cast<uint32_t>(a | b << 8) : static_cast<uint32_t>(a << 8 | b);
  };
  // Adds one code point as UTF-8: U+20AC has 2, 2 and 0x2C as its bit groups, giving E2 82 AC.
  const auto append = [this](uint32_t code) {
    if (code < 0x80) {
      buffer_ += static_cast<char>(code);
    } else if (code < 0x800) {
      buffer_ += static_cast<char>(0xC0 | code >> 6);
      buffer_ += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      buffer_ += static_cast<char>(0xE0 | code >> 12);
      buffer_ += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      buffer_ += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      buffer_ += static_cast<char>(0xF0 | code >> 18);
      buffer_ += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      buffer_ += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      buffer_ += static_cast<char>(0x80 | (code & 0x3F));
    }
  };
  constexpr uint32_t kReplacement = 0xFFFD;
  size_t at = 0;
  while (at + 2 <= undecoded_.size()) {
    const uint32_t unit = unitAt(at);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (at + 4 > undecoded_.size() && !inputEnded_) break;  // its other half is to come
      // 0 stands for a missing half; it is no low surrogate, so the replacement is written.
      const uint32_t low = at + 4 <= undecoded_.size() ? unitAt(at + 2) : 0;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        append(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        at += 4;
        continue;
      }
      // Only this unit is passed over. The next is looked at by itself, so D83D 0041 gives U+FFFD
      // and then "A".
      append(kReplacement);
    } else {
      append(unit >= 0xDC00 && unit <= 0xDFFF ? kReplacement : unit);
    }
    at += 2;
  }
  // At most three bytes stay for the next chunk: a high surrogate and one odd byte.
  undecoded_.erase(0, at);
  if (inputEnded_ && !undecoded_.empty()) {
    append(kReplacement);
    undecoded_.clear();
  }
}

// The next line without its LF. The line stays valid until the next call.
ScriptReader::LineStatus ScriptReader::NextLine(std::string_view& line) {
  // No LF lies between start_ and searched, so a line that spans several chunks is not searched
  // from its beginning each time.
  size_t searched = start_;
  for (;;) {
    const size_t lf = buffer_.find('\n', searched);
    const size_t end = lf == std::string::npos ? buffer_.size() : lf;
    // A line's LF, or its CR LF, may follow its longest allowed length.
    const size_t length = end - start_;
    const bool crAfterLongest = length == kScriptMaxLine + 1 && buffer_[end - 1] == '\r';
    // Tested before looking whether the line is complete, so input without any LF is refused soon
    // after the limit instead of filling memory.
    if (length > kScriptMaxLine && !crAfterLongest) return LineStatus::kTooLong;
    // Needing end > start_ means that a final LF is not followed by one more, empty line.
    if (lf != std::string::npos || (inputEnded_ && end > start_)) {
      line = std::string_view(buffer_).substr(start_, end - start_);
      start_ = lf == std::string::npos ? end : lf + 1;
      return LineStatus::kLine;
    }
    const size_t seen = buffer_.size() - start_;  // Fill moves the line to the front
    const bool filled = Fill();
    searched = start_ + seen;
    if (!filled) {
      // Fill's false may come with text still in the buffer; with the input ended, the next pass
      // gives that text as a line or finds it too long.
      if (inputEnded_ && buffer_.size() > start_) continue;  // a last line without its LF
      if (stopped_) return LineStatus::kStopped;
      return readError_ != 0 ? LineStatus::kFailed : LineStatus::kEnd;
    }
  }
}

// Kept in final_, so that reading does not go on past a bad line.
ScriptItem ScriptReader::Fail(const std::string& message) {
  ScriptItem item;
  item.kind = ScriptItem::Kind::kError;
  item.error = name_ + ":" + std::to_string(lineNumber_) + ": " + message;
  final_ = item;
  return item;
}

ScriptItem ScriptReader::Next() {
  if (final_) return *final_;
  for (;;) {
    std::string_view line;
    const LineStatus status = NextLine(line);
    if (status == LineStatus::kTooLong) {
      // The line was not handed out, so it is counted here for the message to name it.
      ++lineNumber_;
      return Fail("line longer than " + std::to_string(kScriptMaxLine) + " bytes");
    }
    if (status == LineStatus::kStopped) return ScriptItem{ScriptItem::Kind::kStopped, {}, {}, {}};
    if (status == LineStatus::kFailed) {
      ScriptItem item;
      item.kind = ScriptItem::Kind::kError;
      item.error = "cannot read " + name_ + ": " + std::strerror(readError_);
      // When keeping the copy failed, that is the cause to tell, in place of the read error.
      if (input_->CopyError() != 0) {
        item.error = "cannot keep a copy of " + name_ + " to read it again: " +
                     (input_->CopyOverLimit() ? "it is longer than " + SizeText(input_->CopyLimit())
                                              : std::string(std::strerror(input_->CopyError())));
      }
      final_ = item;
      return item;
    }
    if (status == LineStatus::kEnd) {
      final_ = ScriptItem{};
      return *final_;
    }
    ++lineNumber_;
    ScriptItem item = Parse(line);
    // Callers therefore see kFinished only at the script's real end.
    if (item.kind != ScriptItem::Kind::kFinished) return item;  // kFinished: nothing on this line
  }
}

bool ScriptReader::Rewind() {
  // A text is held whole: it is read again from its first byte.
  if (input_) {
    // Tried first: when it fails, the buffers, the line numbers and a kept result stay as they
    // were.
    if (!input_->Rewind()) return false;
    buffer_.clear();
    undecoded_.clear();
    // The input starts again with its byte-order mark, if any. A text in memory keeps its
    // encoding, for its buffer is already decoded.
    encoding_ = Encoding::kUnknown;
    inputEnded_ = stopped_ = false;
    readError_ = 0;
  }
  start_ = 0;
  final_.reset();
  lineNumber_ = lastLine_ = endLine_ = 0;
  anyEvent_ = false;
  lastRead_ = 0;
  return true;
}

// One line: an event, the end line, or nothing (a blank line or a comment,
// given as kFinished), or the error that makes it a bad line.
ScriptItem ScriptReader::Parse(std::string_view line) {
  // Some editors begin a UTF-8 file with a byte-order mark.
  if (lineNumber_ == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(3);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CRLF files

  const Fields fields = SplitFields(line);
  ScriptItem item;
  // A comment must have its line to itself: "5 1 2 3 # note" counts as six fields and is refused.
  if (fields.count == 0 || fields[0][0] == '#') return item;
  // This refuses a second end line as well.
  if (endLine_ != 0) {
    return Fail("nothing but comments may follow the end line (line " + std::to_string(endLine_) +
                ")");
  }
  if (fields[0] == "end") {
    if (const auto error = ParseEnd(fields, item.end)) return Fail(*error);
    // Read F is the one at the end of frame F: a later event would never act.
    if (anyEvent_ && lastRead_ > item.end.frame) {
      return Fail("end frame " + std::to_string(item.end.frame) + " comes before read " +
                  std::to_string(lastRead_) + " of line " + std::to_string(lastLine_));
    }
    endLine_ = lineNumber_;
    item.kind = ScriptItem::Kind::kEnd;
    return item;
  }
  if (fields.count != 4) {
    return Fail("expected 4 fields <read> <buttons> <x> <y>, found " +
                std::to_string(fields.count));
  }

  uint64_t values[4] = {};
  for (size_t f = 0; f < 4; ++f) {
    if (auto error = ParseBounded(kFields[f].name, fields[f], 0, kFields[f].max, values[f])) {
      return Fail(*error);
    }
  }
  // Reads must strictly rise. anyEvent_ is needed because read 0 is a valid first event, which
  // lastRead_ alone could not tell from none.
  if (anyEvent_ && values[0] <= lastRead_) {
    return Fail("read " + std::to_string(values[0]) + " does not come after read " +
                std::to_string(lastRead_) + " of line " + std::to_string(lastLine_));
  }
  anyEvent_ = true;
  lastRead_ = values[0];
  lastLine_ = lineNumber_;
  item.kind = ScriptItem::Kind::kEvent;
  item.event = ScriptEvent{values[0], static_cast<uint16_t>(values[1]), static_cast<int>(values[2]),
                           static_cast<int>(values[3])};
  return item;
}

// Checks a whole script ahead of its use and leaves the reader at the start. After an error it is
// not rewound, so Next repeats that error; a stop counts as no error here. Without an end line,
// `end` is left as it was.
std::optional<std::string> ReadToEnd(ScriptReader& reader, std::optional<ScriptEnd>& end) {
  for (;;) {
    ScriptItem item = reader.Next();
    switch (item.kind) {
      case ScriptItem::Kind::kEvent: continue;
      case ScriptItem::Kind::kEnd: end = item.end; continue;
      case ScriptItem::Kind::kError: return std::move(item.error);
      case ScriptItem::Kind::kStopped:
      case ScriptItem::Kind::kFinished: break;
    }
    break;
  }
  if (!reader.Rewind()) {
    return "cannot read " + reader.Name() + " again: " + std::strerror(errno);
  }
  return std::nullopt;
}

ScriptResult ParseMouseScript(std::string_view text, std::string_view name) {
  ScriptReader reader{std::string(text), name};
  ScriptResult result;
  for (;;) {
    ScriptItem item = reader.Next();
    switch (item.kind) {
      case ScriptItem::Kind::kEvent: result.events.push_back(item.event); break;
      case ScriptItem::Kind::kEnd: result.end = item.end; break;
      case ScriptItem::Kind::kFinished:
      // A text in memory is never waited for, so kStopped is here only to complete the switch.
      case ScriptItem::Kind::kStopped: result.ok = true; return result;
      case ScriptItem::Kind::kError:
        // A script with an error yields nothing, not the part before the bad line.
        result.events.clear();
        result.end.reset();
        result.error = std::move(item.error);
        return result;
    }
  }
}

// ParseEnd's message lists these same numbers; the two must change together.
bool IsScriptStopSignal(uint64_t number) {
  return number == 1 || number == 2 || number == 15;
}

// With "end signal 2 300", test 299 gives false and 300 gives true with signal 2. Any later test
// is true as well, and without an end line the first one, 1, already is.
bool ScriptEndsAt(const std::optional<ScriptEnd>& end, uint64_t keyTest, int& signal) {
  signal = 0;
  if (keyTest < (end ? end->frame : 1)) return false;
  if (end && end->kind == ScriptEndKind::kSignal) signal = end->signal;
  return true;
}

}  // namespace frontend
