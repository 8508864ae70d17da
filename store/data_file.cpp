/*
 * Reads and writes keyed data files: a JSON object with "format", "version", an optional "header"
 * array of texts and a "values" object of texts, booleans, numbers and tables. ReadKeyedFile
 * checks the file's kind and size, reads every byte and feeds them to the SAX handler FileReader,
 * which builds a FileContents in key order or records the first reason to refuse. SaveFile turns a
 * store's values into text with Compose, merging with the file already on disk for an append, and
 * hands it to the atomic writer. ReadOnce and WriteOnce scopes sit in process-wide linked lists
 * that LoadFile and SaveFile search by exact file name, so a file is parsed or written once per
 * scope. A store shares its FileContents with a scope until it changes them.
 */
#include "store/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "numerics/error.h"
#include "numerics/numtext.h"
#include "store/atomic_write.h"

namespace ox {

namespace fs = std::filesystem;

namespace {

// The text that "format" must equal when reading; Compose writes the same text.
constexpr const char* kFormatName = "keyed-data-file";
// The version Compose writes; reading accepts versions from 1 up to this one.
constexpr int64_t kFormatVersion = 1;
// The source carried by every OxError that LoadFile raises.
constexpr const char* kLoadSource = "CDataFile.LoadFile";
constexpr const char* kSaveSource = "CDataFile.SaveFile";

using Entry = std::pair<std::string, CDataFile::Value>;

// Keys in the order they were first set, with a lookup index.
class OrderedValues {
 public:
  // A key already present keeps its first position and only gets the new value; a new key is
  // appended and its position recorded. Example: Set a, Set b, Set a again leaves the order a, b,
  // with a holding the latest value.
  void Set(const std::string& key, CDataFile::Value value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
      entries_[it->second].second = std::move(value);
      return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
  }
  // The pointer is into entries_ and can dangle after a later Set that appends, because the vector
  // may reallocate.
  const CDataFile::Value* Find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool Contains(const std::string& key) const { return index_.count(key) != 0; }
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  // Each key appears here once; index_ maps it to its position in this vector.
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

// What one parse yields and what a store holds; fileName stays empty for contents that were never
// read from a file.
struct FileContents {
  OrderedValues values;
  std::vector<std::string> header;
  std::string fileName;  // where the values were read from
};

// A failure while reading a file, before it is dressed for LoadFile or SaveFile.
struct ReadFault {
  int number;
  std::string what;
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Called with an errno value captured before any later call could change it.
std::string ErrnoText(int e) { return std::strerror(e); }

// ---------------------------------------------------------------------------------------
// Reading. The file is parsed with a SAX handler that accepts exactly the version 1
// layout and stops at the first event that does not fit it. Nothing nests deeper than a
// table row, so a hostile file of deeply nested brackets is refused at its first unexpected
// bracket instead of growing a parse stack.

class FileReader {
 public:
  using json = nlohmann::json;

  FileContents contents;
  std::string fault;  // set when a handler callback refuses the file

  // Every scalar callback wraps its value with its Kind and lets Scalar decide by context whether
  // it fits.
  bool null() { return Scalar(Kind::Null, {}); }
  bool boolean(bool v) { return Scalar(Kind::Boolean, v); }
  bool number_integer(json::number_integer_t v) { return Scalar(Kind::Integer, static_cast<int64_t>(v)); }
  // Whole numbers above the int64_t maximum are kept as floats, so every integer that is stored
  // fits int64_t.
  bool number_unsigned(json::number_unsigned_t v) {
    if (v <= static_cast<json::number_unsigned_t>(std::numeric_limits<int64_t>::max()))
      return Scalar(Kind::Integer, static_cast<int64_t>(v));
    return Scalar(Kind::Float, static_cast<double>(v));
  }
  // The literal's original text is ignored; only the parsed double is kept.
  bool number_float(json::number_float_t v, const json::string_t&) { return Scalar(Kind::Float, static_cast<double>(v)); }
  bool string(json::string_t& v) { return Scalar(Kind::Text, std::move(v)); }
  // Returning false stops the parse; the reason is kept in fault.
  bool binary(json::binary_t&) { return Refuse("the file holds binary data"); }

  // Only two objects fit the layout: the root, and the object under the root member "values". In
  // Root, rootKey_ names the member whose value is starting.
  bool start_object(std::size_t) {
    switch (Top()) {
      case Ctx::Document:
        contexts_.push_back(Ctx::Root);
        return true;
      case Ctx::Root:
        if (rootKey_ == "values") {
          contexts_.push_back(Ctx::Values);
          return true;
        }
        return WrongRootKind();
      case Ctx::Values:
        return Refuse("key " + Quoted(valueKey_) + " holds a JSON object, which is no stored value");
      case Ctx::Table:
        return NotATable();
      case Ctx::Row:
        return NotANumber();
      case Ctx::Header:
        return Refuse("the \"header\" array holds something other than texts");
    }
    // Every enumerator is handled above; returning false without a fault gives the general "not a
    // keyed data file" message.
    return false;
  }

  // Objects are pushed only as Root or Values, so closing one pops it. Closing Values records that
  // the values object was complete, which Complete requires.
  bool end_object() {
    if (Top() == Ctx::Values) sawValues_ = true;
    contexts_.pop_back();
    return true;
  }

  // An array directly under a values key starts a table, and each array inside it starts a row;
  // clearing rows_ keeps an earlier table's rows out of this one. Any deeper array is refused.
  bool start_array(std::size_t) {
    switch (Top()) {
      case Ctx::Document:
        return Refuse("the file holds a JSON array, not a keyed data file object");
      case Ctx::Root:
        if (rootKey_ == "header") {
          contexts_.push_back(Ctx::Header);
          return true;
        }
        return WrongRootKind();
      case Ctx::Values:
        rows_.clear();
        contexts_.push_back(Ctx::Table);
        return true;
      case Ctx::Table:
        rows_.emplace_back();
        contexts_.push_back(Ctx::Row);
        return true;
      case Ctx::Row:
        return NotANumber();
      case Ctx::Header:
        return Refuse("the \"header\" array holds something other than texts");
    }
    return false;
  }

  // Header arrays just pop. A closing row must be non-empty and as long as row 0; for [[1, 2],
  // [3]] the message reads "row 1 has 1 values where row 0 has 2".
  bool end_array() {
    const Ctx ctx = Top();
    contexts_.pop_back();
    if (ctx == Ctx::Row) {
      // rows_ holds at least this row, pushed when the row's array started.
      const std::size_t r = rows_.size() - 1;
      if (rows_[r].empty())
        return Refuse("the table under key " + Quoted(valueKey_) + " has an empty row " + std::to_string(r));
      if (rows_[r].size() != rows_[0].size())
        return Refuse("the table under key " + Quoted(valueKey_) + " is ragged: row " + std::to_string(r) + " has " +
                      std::to_string(rows_[r].size()) + " values where row 0 has " + std::to_string(rows_[0].size()));
      return true;
    }
    // A closing table becomes a Table2D; an empty array [] becomes a default Table2D.
    if (ctx == Ctx::Table) {
      Table2D table;
      if (!rows_.empty()) {
        // Table2D is indexed by int, so both sizes must fit an int.
        if (rows_.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
            rows_[0].size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
          return Refuse("the table under key " + Quoted(valueKey_) + " is too large");
        // The constructor is passed each size minus one; three rows of two values give Table2D(2,
        // 1), after which every cell (i, j) with i < 3 and j < 2 is filled.
        table = Table2D(static_cast<int>(rows_.size()) - 1, static_cast<int>(rows_[0].size()) - 1);
        for (std::size_t i = 0; i < rows_.size(); ++i)
          for (std::size_t j = 0; j < rows_[i].size(); ++j)
            table.At(static_cast<int>(i), static_cast<int>(j)) = rows_[i][j];
      }
      rows_.clear();
      // key() already refused a repeated key, so this adds a new entry.
      contents.values.Set(valueKey_, std::move(table));
    }
    return true;
  }

  // At the root only the four known names are accepted, each once; rootKey_ then tells the
  // following callbacks which member's value they see.
  bool key(json::string_t& k) {
    if (Top() == Ctx::Root) {
      if (k != "format" && k != "version" && k != "values" && k != "header")
        return Refuse("the file has an unknown top-level member " + Quoted(k));
      if (!rootKeys_.insert(k).second) return Refuse("the top-level member " + Quoted(k) + " appears more than once");
      rootKey_ = k;
      return true;
    }
    // Values: the only other object the layout allows.
    if (contents.values.Contains(k)) return Refuse("key " + Quoted(k) + " appears more than once");
    // valueKey_ names the key whose value comes next and appears in later refusal messages.
    valueKey_ = k;
    return true;
  }

  // Called by the parser on malformed input; the fault it records becomes the refusal, and
  // returning false ends the parse with a failed result.
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
    std::string detail = ex.what();
    // Drop nlohmann's "[json.exception.parse_error.101] " tag; keep its reason.
    if (!detail.empty() && detail[0] == '[') {
      // Removes everything up to and including the first "] ", the bracketed tag.
      const std::size_t close = detail.find("] ");
      if (close != std::string::npos) detail.erase(0, close + 2);
    }
    // "parse error at line 1, column 2: syntax error while parsing value - invalid
    // literal; last read: 'th'" reads better to a user as "line 1, column 2: invalid literal".
    const std::size_t at = detail.find("at line ");
    // The three markers are looked for in order, each search starting where the previous one was
    // found.
    const std::size_t colon = detail.find(": ", at == std::string::npos ? 0 : at);
    const std::size_t dash = detail.find(" - ", colon == std::string::npos ? 0 : colon);
    // Only rewritten when all three markers are present; otherwise the message without its tag is
    // kept as it stands.
    if (at != std::string::npos && colon != std::string::npos && dash != std::string::npos) {
      std::string reason = detail.substr(dash + 3);
      reason = reason.substr(0, reason.find(';'));
      detail = detail.substr(at + 3, colon - at - 3) + ": " + reason;
    }
    // position is the byte offset the parser reports for the error.
    fault = "the file is not valid JSON: error at byte " + std::to_string(position) + " (" + detail + ")";
    return false;
  }

  // The checks that need the whole file.
  bool Complete() {
    // A fault recorded by a callback keeps its own message.
    if (!fault.empty()) return false;
    // RootScalar checks format and version only when they appear; these lines refuse a file where
    // they are absent. "header" is optional.
    if (!rootKeys_.count("format")) return Refuse("the file names no \"format\"; it is no keyed data file");
    if (!rootKeys_.count("version")) return Refuse("the file names no format \"version\"");
    if (!sawValues_) return Refuse("the file has no \"values\" object");
    return true;
  }

 private:
  // The stack of containers the parser is inside; an empty stack is Document.
  enum class Ctx { Document, Root, Values, Table, Row, Header };
  enum class Kind { Null, Boolean, Integer, Float, Text };

  // Document when nothing has been entered yet or everything has been closed again.
  Ctx Top() const { return contexts_.empty() ? Ctx::Document : contexts_.back(); }

  // The first reason wins; later refusals leave it unchanged. Returning false makes the parser
  // stop.
  bool Refuse(const std::string& why) {
    if (fault.empty()) fault = why;
    return false;
  }
  bool NotATable() {
    return Refuse("key " + Quoted(valueKey_) + " holds an array whose items are not all arrays (no table)");
  }
  // The row named is the one being read, the last in rows_.
  bool NotANumber() {
    return Refuse("the table under key " + Quoted(valueKey_) + " holds a value that is not a number in row " +
                  std::to_string(rows_.size() - 1));
  }
  // The message is chosen by the member being read; "header" is the only name left, since key()
  // admits just four.
  bool WrongRootKind() {
    if (rootKey_ == "format") return Refuse("the \"format\" member is not a text");
    if (rootKey_ == "version") return Refuse("the format \"version\" is not a whole number");
    if (rootKey_ == "values") return Refuse("the \"values\" member is not an object");
    return Refuse("the \"header\" member is not an array of texts");
  }

  // Only a Float can be non-finite; texts, booleans and integers always pass.
  static bool FiniteValue(Kind kind, const CDataFile::Value& v) {
    return kind != Kind::Float || std::isfinite(std::get<double>(v));
  }

  // Routes a scalar by the container it appears in: at the root it is a member's value, in Values
  // a stored value, in a row a table cell, in the header a line.
  bool Scalar(Kind kind, CDataFile::Value v) {
    switch (Top()) {
      case Ctx::Document:
        return Refuse("the file holds a single JSON value, not a keyed data file object");
      case Ctx::Root:
        return RootScalar(kind, std::move(v));
      case Ctx::Values:
        if (kind == Kind::Null) return Refuse("key " + Quoted(valueKey_) + " holds null, which is no stored value");
        if (!FiniteValue(kind, v)) return Refuse("key " + Quoted(valueKey_) + " holds a number out of range");
        contents.values.Set(valueKey_, std::move(v));
        return true;
      case Ctx::Table:
        return NotATable();
      case Ctx::Row:
        // Integers in a row are widened to double; beyond 2^53 this loses precision, so
        // 9007199254740993 becomes 9007199254740992.
        if (kind == Kind::Integer) {
          rows_.back().push_back(static_cast<double>(std::get<int64_t>(v)));
          return true;
        }
        if (kind == Kind::Float) {
          if (!FiniteValue(kind, v))
            return Refuse("the table under key " + Quoted(valueKey_) + " holds a number out of range");
          rows_.back().push_back(std::get<double>(v));
          return true;
        }
        return NotANumber();
      case Ctx::Header:
        if (kind != Kind::Text) return Refuse("the \"header\" array holds something other than texts");
        contents.header.push_back(std::get<std::string>(std::move(v)));
        return true;
    }
    return false;
  }

  // "format" must be the text kFormatName; "version" must be an integer from 1 to kFormatVersion;
  // "values" and "header" are refused as scalars.
  bool RootScalar(Kind kind, CDataFile::Value v) {
    if (rootKey_ == "format") {
      if (kind != Kind::Text) return WrongRootKind();
      const std::string& format = std::get<std::string>(v);
      if (format != kFormatName)
        return Refuse("the file has format " + Quoted(format) + ", not " + Quoted(kFormatName));
      return true;
    }
    if (rootKey_ == "version") {
      if (kind != Kind::Integer) return WrongRootKind();
      const int64_t version = std::get<int64_t>(v);
      if (version > kFormatVersion)
        return Refuse("the file has format version " + std::to_string(version) +
                      ", newer than this program reads (" + std::to_string(kFormatVersion) + ")");
      // Catches zero and negative versions.
      if (version < 1) return Refuse("the file has an invalid format version " + std::to_string(version));
      return true;
    }
    return WrongRootKind();
  }

  // contexts_ is the container stack, rootKeys_ the root members seen, rootKey_ and valueKey_ the
  // latest root member and value key, rows_ the rows of the table being read, and sawValues_
  // whether the values object closed.
  std::vector<Ctx> contexts_;
  std::unordered_set<std::string> rootKeys_;
  std::string rootKey_;
  std::string valueKey_;
  std::vector<std::vector<double>> rows_;
  bool sawValues_ = false;
};

// Atomic: a study's variants read their matrix files on many threads at once.
std::atomic<long long> g_filesParsed{0};

// Reads and checks a whole keyed data file. Throws ReadFault.
FileContents ReadKeyedFile(const std::string& fileName) {
  // Counted before any check, so reads that fail are counted too.
  ++g_filesParsed;
  if (fileName.empty()) throw ReadFault{err::FileNotFound, "no file name was given"};
  std::error_code ec;
  // std::filesystem::status follows symbolic links, so a link is judged by the file it finally
  // names.
  const fs::file_status st = fs::status(fileName, ec);
  // An error other than a missing file is reported with the system's message.
  if (ec && st.type() != fs::file_type::not_found) throw ReadFault{err::FileIo, "the file cannot be read (" + ec.message() + ")"};
  if (st.type() == fs::file_type::not_found) throw ReadFault{err::FileNotFound, "the file does not exist"};
  if (st.type() == fs::file_type::directory) throw ReadFault{err::FileIo, "it is a folder, not a file"};
  // Only regular files pass, so the size from fstat below is the file's length.
  if (st.type() != fs::file_type::regular) throw ReadFault{err::FileIo, "it is not a regular file"};

  // O_CLOEXEC keeps the descriptor from passing to a program started meanwhile.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ReadFault{err::FileIo, "the file cannot be opened (" + ErrnoText(errno) + ")"};
  std::string text;
  struct ::stat info {};
  // The size comes from the descriptor itself, that is, from the file actually opened.
  if (::fstat(fd, &info) != 0) {
    const int e = errno;
    ::close(fd);
    throw ReadFault{err::FileIo, "the file cannot be read (" + ErrnoText(e) + ")"};
  }
  const auto size = static_cast<std::uintmax_t>(info.st_size);
  // Checked before any buffer is allocated.
  if (size > CDataFile::kMaxFileBytes) {
    ::close(fd);
    throw ReadFault{err::BadFileFormat, "the file is larger than 64 MiB (" + std::to_string(size) + " bytes)"};
  }
  // Read at most one byte beyond the limit, in case the file grew since fstat.
  text.resize(static_cast<std::size_t>(size) + 1);
  // got counts bytes read so far; the loop ends at end of file, or once the buffer is full at
  // kMaxFileBytes + 1 bytes.
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0) {
      // A read interrupted by a signal is retried.
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      throw ReadFault{err::FileIo, "the file cannot be read (" + ErrnoText(e) + ")"};
    }
    // Zero bytes read means end of file.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    // A full buffer within the limit doubles, capped at one byte past the limit. Example: fstat
    // reports 100 bytes, so the buffer holds 101; if all 101 arrive, it grows to the smaller of
    // 202 and kMaxFileBytes + 1.
    if (got == text.size() && got <= CDataFile::kMaxFileBytes) text.resize(std::min<std::size_t>(got * 2, CDataFile::kMaxFileBytes + 1));
  }
  ::close(fd);
  // Reached when the file grew past the limit while it was being read.
  if (got > CDataFile::kMaxFileBytes)
    throw ReadFault{err::BadFileFormat, "the file is larger than 64 MiB"};
  // Shrinks the buffer to the bytes actually read.
  text.resize(got);
  // A file of nothing but spaces, tabs and line ends counts as empty.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) throw ReadFault{err::BadFileFormat, "the file is empty"};
  // The JSON lexer takes a zero byte for the end of its input and would accept whatever
  // follows one; JSON never has a raw zero byte, so refuse it here.
  if (const std::size_t zero = text.find('\0'); zero != std::string::npos)
    throw ReadFault{err::BadFileFormat, "the file is not valid JSON: zero byte at byte " + std::to_string(zero + 1)};

  FileReader reader;
  bool ok = false;
  try {
    // strict is true, so content after the JSON value is an error; ignore_comments is false, so
    // comments are syntax errors.
    ok = nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, true, false);
  } catch (const nlohmann::json::exception& ex) {
    // Any exception from the parser becomes a format fault instead of escaping as a JSON
    // exception.
    throw ReadFault{err::BadFileFormat, std::string("the file is not valid JSON (") + ex.what() + ")"};
  }
  if (!ok || !reader.Complete()) {
    // The general message covers a failed parse that recorded no reason.
    throw ReadFault{err::BadFileFormat, reader.fault.empty() ? "the file is not a keyed data file" : reader.fault};
  }
  // Set only after a successful read; conversion messages name this file.
  reader.contents.fileName = fileName;
  return std::move(reader.contents);
}

// ---------------------------------------------------------------------------------------
// Writing.

std::string JsonText(const std::string& text) {
  // Invalid UTF-8 becomes U+FFFD rather than an exception half-way through a save.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// nlohmann writes a non-finite double as null, which the reader refuses; SaveFile checks AllFinite
// before composing.
std::string JsonFloat(double x) {
  // nlohmann writes the shortest text that reads back bit for bit, independent of the
  // locale, and adds ".0" to integral values so they stay floats.
  return nlohmann::json(x).dump();
}

// Texts, booleans and integers always count as finite; a table is checked cell by cell.
bool AllFinite(const CDataFile::Value& v) {
  if (const double* d = std::get_if<double>(&v)) return std::isfinite(*d);
  if (const Table2D* t = std::get_if<Table2D>(&v)) {
    for (int i = 0; i < t->Rows(); ++i)
      for (int j = 0; j < t->Cols(); ++j)
        if (!std::isfinite(t->At(i, j))) return false;
  }
  return true;
}

// indent is the indentation of the key's line; rows go two spaces deeper and the closing bracket
// returns to indent. A 2×2 table of 1, 2, 3, 4 with indent "    " gives "[\n      [1.0, 2.0],\n
// [3.0, 4.0]\n    ]".
std::string JsonValue(const CDataFile::Value& v, const std::string& indent) {
  struct Visitor {
    const std::string& indent;
    std::string operator()(const std::string& s) const { return JsonText(s); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int64_t n) const { return std::to_string(n); }
    std::string operator()(double x) const { return JsonFloat(x); }
    std::string operator()(const Table2D& t) const {
      // An empty table is written as [], which reads back as an empty Table2D.
      if (t.Empty()) return "[]";
      std::string out = "[\n";
      for (int i = 0; i < t.Rows(); ++i) {
        out += indent + "  [";
        for (int j = 0; j < t.Cols(); ++j) {
          if (j) out += ", ";
          out += JsonFloat(t.At(i, j));
        }
        // Every row but the last ends with a comma, as JSON requires.
        out += (i + 1 < t.Rows()) ? "],\n" : "]\n";
      }
      return out + indent + "]";
    }
  };
  return std::visit(Visitor{indent}, v);
}

// Writes the members in a fixed order (format, version, optional header, values), the layout
// FileReader accepts.
std::string Compose(const std::vector<Entry>& entries, const std::vector<std::string>& header) {
  // Keys that differ only in invalid UTF-8 bytes would be written alike; merge them here
  // (the later value wins, the first place stays) so a saved file never repeats a key.
  std::vector<std::pair<std::string, std::string>> lines;  // written key, written value
  std::unordered_map<std::string, std::size_t> seen;
  for (const auto& [key, value] : entries) {
    std::string k = JsonText(key);
    std::string v = JsonValue(value, "    ");
    auto it = seen.find(k);
    if (it != seen.end()) {
      lines[it->second].second = std::move(v);
    } else {
      seen.emplace(k, lines.size());
      lines.emplace_back(std::move(k), std::move(v));
    }
  }
  // The format name and version are the constants the reader checks.
  std::string out = "{\n  \"format\": \"" + std::string(kFormatName) + "\",\n  \"version\": " + std::to_string(kFormatVersion) + ",\n";
  // An empty header is left out; the reader treats a missing header as empty.
  if (!header.empty()) {
    out += "  \"header\": [";
    for (std::size_t i = 0; i < header.size(); ++i) out += (i ? ", " : "") + JsonText(header[i]);
    out += "],\n";
  }
  // The values object is written even when empty, since the reader refuses a file without one.
  if (lines.empty()) return out + "  \"values\": {}\n}\n";
  out += "  \"values\": {\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += "    " + lines[i].first + ": " + lines[i].second;
    out += (i + 1 < lines.size()) ? ",\n" : "\n";
  }
  return out + "  }\n}\n";
}

// -1 means no failure is planned; n lets n more saves succeed before the next one fails.
// Process-wide and not atomic.
int g_failAfterSaves = -1;

// Consumes one step of the test hook; true when this save is the one to fail.
bool InjectedFailureDue() {
  // Example: after InjectSaveFailureForTesting(1), the first save counts down to 0 and succeeds;
  // the second returns true here and switches the hook off again.
  if (g_failAfterSaves < 0) return false;
  if (g_failAfterSaves == 0) {
    g_failAfterSaves = -1;
    return true;
  }
  --g_failAfterSaves;
  return false;
}

// Writes the file through the program's atomic writer. When the test hook is due, the
// write fails half-way as on a full disk, through the writer's real clean-up path.
// The test hook's failing write: half the text, then a full disk, through the writer's
// real clean-up path. Throws.
void WriteFailing(const std::string& displayName, const std::string& text) {
  const WriteLabel label{kSaveSource, "save"};
  // The destructor restores the system call even though WriteFileAtomically throws out of this
  // function.
  struct Restore {
    ~Restore() { SetWriteFunctionForTesting({}); }
  } restore;
  // Example: for a 1000-byte text, the first 500 bytes are written, then every write fails.
  std::size_t allowed = text.size() / 2;
  SetWriteFunctionForTesting([&allowed](int fd, const void* data, std::size_t size) -> ssize_t {
    if (allowed == 0) {
      // ENOSPC makes the writer report "No space left on device", as on a real full disk.
      errno = ENOSPC;
      return -1;
    }
    // A short write reduces allowed only by the bytes actually written.
    const ssize_t n = ::write(fd, data, std::min(size, allowed));
    if (n > 0) allowed -= static_cast<std::size_t>(n);
    return n;
  });
  // The writer reports the failure through its own clean-up, so the earlier file stays as it was.
  WriteFileAtomically(displayName, text, label);
}

// The save path taken outside any WriteOnce scope; the test hook is consulted here.
void WriteAtomically(const std::string& displayName, const std::string& text) {
  if (InjectedFailureDue()) return WriteFailing(displayName, text);
  WriteFileAtomically(displayName, text, WriteLabel{kSaveSource, "save"});
}

// Used where no key or file is known, as in TextToBool.
[[noreturn]] void TypeMismatch(const char* source) { throw OxError(err::TypeMismatch, source, "Type mismatch"); }

// Where a value came from, for the messages of a failed conversion.
std::string KeyAndFile(const std::string& key, const std::string& fileName) {
  // Example: key "A" of x.csy; the file part is dropped for a store that was never loaded.
  return "key " + Quoted(key) + (fileName.empty() ? std::string() : " of " + fileName);
}

// Texts longer than 40 characters are cut to 40 followed by "...", which keeps messages short.
std::string Described(const CDataFile::Value& v) {
  struct Visitor {
    std::string operator()(const std::string& t) const {
      return "the text " + Quoted(t.size() > 40 ? t.substr(0, 40) + "..." : t);
    }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int64_t n) const { return std::to_string(n); }
    std::string operator()(double x) const { return FormatGeneral(x); }
    std::string operator()(const Table2D&) const { return "a table"; }
  };
  return std::visit(Visitor{}, v);
}

[[noreturn]] void TypeMismatchAt(const char* source, const std::string& key, const std::string& fileName,
                                 const CDataFile::Value& v, const char* wanted) {
  throw OxError(err::TypeMismatch, source,
                "Type mismatch: " + KeyAndFile(key, fileName) + " holds " + Described(v) + ", not " + wanted);
}

// Only spaces and tabs are trimmed; an all-blank text gives an empty text.
std::string Trimmed(const std::string& text) {
  const std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const std::size_t e = text.find_last_not_of(" \t");
  return text.substr(b, e - b + 1);
}

// Compares ASCII letters only, without regard to locale.
bool EqualsIgnoringCase(const std::string& a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// The store's contents are shared with a ReadOnce scope (and the other stores loaded
// within it) until a store changes them: it then takes a copy of its own.
struct CDataFile::Impl {
  // Starts as empty contents of its own, so a new store has a valid contents pointer.
  std::shared_ptr<FileContents> contents = std::make_shared<FileContents>();
  const OrderedValues& Values() const { return contents->values; }
  // Copy on write: while a ReadOnce scope or another store shares the contents, they are copied
  // first. Example: two stores loaded in one scope make a use count of 3, so the first SetValue on
  // either copies.
  FileContents& Own() {
    if (contents.use_count() > 1) contents = std::make_shared<FileContents>(*contents);
    return *contents;
  }
};

// The fault is kept so that every LoadFile of this name in the scope raises the same failure.
struct CDataFile::ReadOnce::Parsed {
  std::shared_ptr<FileContents> contents;  // null when the read failed
  ReadFault fault{0, {}};
};

namespace {
// The newest live ReadOnce; each scope's outer_ leads to the one before it.
CDataFile::ReadOnce* g_innermostRead = nullptr;
}  // namespace

// The file is parsed at once; a failed read is kept rather than thrown, so the scope still exists
// and the failure surfaces at LoadFile.
CDataFile::ReadOnce::ReadOnce(const std::string& fileName) : fileName_(fileName), outer_(g_innermostRead) {
  auto parsed = std::make_shared<Parsed>();
  try {
    parsed->contents = std::make_shared<FileContents>(ReadKeyedFile(fileName));
  } catch (const ReadFault& fault) {
    parsed->fault = fault;
  }
  parsed_ = std::move(parsed);
  g_innermostRead = this;
}

// Walks the links from the head to find this scope, so it is unlinked even if it is not the
// newest.
CDataFile::ReadOnce::~ReadOnce() {
  // Scopes end in the reverse order they began; unlink this one wherever it sits.
  for (ReadOnce** link = &g_innermostRead; *link; link = &(*link)->outer_)
    if (*link == this) {
      *link = outer_;
      break;
    }
}

// What the SaveFile calls of one scope add up to, written by Commit.
struct CDataFile::WriteOnce::Gathered {
  FileContents contents;
  bool started = false;  // a SaveFile came
};

namespace {
CDataFile::WriteOnce* g_innermostWrite = nullptr;
}  // namespace

// Pushes this scope onto the front of the list that SaveFile searches.
CDataFile::WriteOnce::WriteOnce(const std::string& fileName)
    : fileName_(fileName), gathered_(std::make_unique<Gathered>()), outer_(g_innermostWrite) {
  g_innermostWrite = this;
}

// Unlinks without writing; only Commit writes the gathered contents.
CDataFile::WriteOnce::~WriteOnce() {
  for (WriteOnce** link = &g_innermostWrite; *link; link = &(*link)->outer_)
    if (*link == this) {
      *link = outer_;
      break;
    }
}

// Writes nothing if no SaveFile of this name came; otherwise the gathered contents are written in
// one atomic write. The test hook is consulted in SaveFile, not here.
void CDataFile::WriteOnce::Commit() {
  if (!gathered_->started) return;
  WriteFileAtomically(fileName_, Compose(gathered_->contents.values.Entries(), gathered_->contents.header),
                      WriteLabel{kSaveSource, "save"});
}

// Each store owns its Impl; the contents inside may be shared.
CDataFile::CDataFile() : impl_(std::make_unique<Impl>()) {}
CDataFile::~CDataFile() = default;

// Replaces the header, dropping empty lines; FILEVERSION is stored as text only when given, and
// other values are kept.
void CDataFile::InitialiseStore(const std::string& fileVersion, const std::vector<std::string>& headerLines) {
  FileContents& own = impl_->Own();
  own.header.clear();
  for (const std::string& line : headerLines)
    if (!line.empty()) own.header.push_back(line);
  if (!fileVersion.empty()) own.values.Set("FILEVERSION", fileVersion);
}

void CDataFile::SetValue(const std::string& key, const std::string& text) { impl_->Own().values.Set(key, text); }
// A null pointer is stored as an empty text.
void CDataFile::SetValue(const std::string& key, const char* text) {
  impl_->Own().values.Set(key, std::string(text ? text : ""));
}
void CDataFile::SetValue(const std::string& key, double number) { impl_->Own().values.Set(key, number); }
// Widened to int64_t so the value is stored and written as an integer.
void CDataFile::SetValue(const std::string& key, int16_t number) {
  impl_->Own().values.Set(key, static_cast<int64_t>(number));
}
void CDataFile::SetValue(const std::string& key, int32_t number) {
  impl_->Own().values.Set(key, static_cast<int64_t>(number));
}
void CDataFile::SetValue(const std::string& key, bool flag) { impl_->Own().values.Set(key, flag); }
void CDataFile::SetArray(const std::string& key, const Table2D& table) { impl_->Own().values.Set(key, table); }

// Searches the scopes newest first for the exact same name (so "./a" and "a" differ); a match
// shares its parsed contents without reparsing or raises its fault. Otherwise the file is read
// now. Either way all earlier contents are replaced.
void CDataFile::LoadFile(const std::string& fileName, const std::string&) {
  try {
    for (const ReadOnce* scope = g_innermostRead; scope; scope = scope->outer_) {
      if (scope->fileName_ != fileName) continue;
      // Caught below and given the "Cannot read" wording.
      if (!scope->parsed_->contents) throw scope->parsed_->fault;
      impl_->contents = scope->parsed_->contents;
      return;
    }
    impl_->contents = std::make_shared<FileContents>(ReadKeyedFile(fileName));
  } catch (const ReadFault& fault) {
    // Example: "Cannot read x.csy: the file does not exist".
    throw OxError(fault.number, kLoadSource, "Cannot read " + fileName + ": " + fault.what);
  }
}

void CDataFile::SaveFile(const std::string& fileName, bool append) {
  // Refused before anything is read or written.
  if (fileName.empty()) throw OxError(err::FileIo, kSaveSource, "Cannot save: no file name was given");
  // Checked first, so a store holding a non-finite number leaves both the file and any scope
  // untouched.
  for (const auto& [key, value] : impl_->Values().Entries()) {
    if (!AllFinite(value))
      throw OxError(err::Overflow, kSaveSource,
                    "Cannot save " + fileName + ": key " + Quoted(key) + " holds a number that is not finite");
  }

  // The writer follows a symbolic link; an append reads the file the link names.
  std::error_code ec;
  // The error code is not used: only a folder is refused here; other kinds are left to the writer.
  const fs::file_status st = fs::status(fileName, ec);
  if (st.type() == fs::file_type::directory)
    throw OxError(err::FileIo, kSaveSource, "Cannot save " + fileName + ": it is a folder, not a file");

  // In a matching WriteOnce scope the values are gathered instead of written.
  for (WriteOnce* scope = g_innermostWrite; scope; scope = scope->outer_) {
    if (scope->fileName_ != fileName) continue;
    // Gathered for one write at the end: the same keys, order and header as reading the
    // file back would give.
    WriteOnce::Gathered& gathered = *scope->gathered_;
    // A plain save replaces whatever the scope had gathered.
    if (!append) {
      gathered.contents = FileContents{};
    } else if (!gathered.started && st.type() != fs::file_type::not_found) {
      try {
        gathered.contents = ReadKeyedFile(fileName);
      } catch (const ReadFault& fault) {
        throw OxError(fault.number, kSaveSource, "Cannot append to " + fileName + ": " + fault.what);
      }
    }
    gathered.started = true;
    for (const auto& [key, value] : impl_->Values().Entries()) gathered.contents.values.Set(key, value);
    // A plain save takes this store's header even when empty; an append keeps the gathered header
    // unless this store has one.
    if (!append || !impl_->contents->header.empty()) gathered.contents.header = impl_->contents->header;
    // The planned test failure is played here, since Commit does not consult the hook.
    if (InjectedFailureDue()) WriteFailing(fileName, Compose(gathered.contents.values.Entries(), gathered.contents.header));
    return;
  }

  // Outside any scope the file is written now.
  std::vector<Entry> entries;
  std::vector<std::string> header = impl_->contents->header;
  // For an append onto an existing file, its values are read and this store's values laid over
  // them: existing keys keep their place, new ones go at the end, and the file's header is used
  // when the store has none.
  if (append && st.type() != fs::file_type::not_found) {
    FileContents existing;
    try {
      existing = ReadKeyedFile(fileName);
    } catch (const ReadFault& fault) {
      throw OxError(fault.number, kSaveSource, "Cannot append to " + fileName + ": " + fault.what);
    }
    for (const auto& [key, value] : impl_->Values().Entries()) existing.values.Set(key, value);
    entries = existing.values.Entries();
    if (header.empty()) header = std::move(existing.header);
  } else {
    // A plain save writes exactly this store's entries.
    entries = impl_->Values().Entries();
  }
  WriteAtomically(fileName, Compose(entries, header));
}

// A missing key gives the default, or 0; doubles, integers and numeric texts convert. Booleans,
// tables and other texts raise a type mismatch.
double CDataFile::GetNumber(const std::string& key, std::optional<double> defaultValue) const {
  const Value* v = impl_->Values().Find(key);
  if (!v) return defaultValue.value_or(0.0);
  if (const double* d = std::get_if<double>(v)) return *d;
  if (const int64_t* n = std::get_if<int64_t>(v)) return static_cast<double>(*n);
  if (const std::string* s = std::get_if<std::string>(v)) {
    if (IsNumeric(*s)) return ToNumber(*s);
  }
  TypeMismatchAt("CDataFile.GetNumber", key, impl_->contents->fileName, *v, "a number");
}

namespace {
template <typename Int>
Int IntegerAt(double x, const char* source, const std::string& key, const std::string& fileName) {
  // Half to even, as the checked conversions round.
  const double r = std::nearbyint(x);
  if (!(r >= static_cast<double>(std::numeric_limits<Int>::min()) &&
        r <= static_cast<double>(std::numeric_limits<Int>::max())))
    throw OxError(err::Overflow, source,
                  "Overflow: " + KeyAndFile(key, fileName) + " holds " + FormatGeneral(x) +
                      ", outside the range " + std::to_string(std::numeric_limits<Int>::min()) + " to " +
                      std::to_string(std::numeric_limits<Int>::max()));
  return static_cast<Int>(r);
}
}  // namespace

// A missing key gives 0, through GetNumber's default.
int16_t CDataFile::GetInt16(const std::string& key) const {
  return IntegerAt<int16_t>(GetNumber(key), "CDataFile.GetInt16", key, impl_->contents->fileName);
}

int32_t CDataFile::GetInt32(const std::string& key) const {
  return IntegerAt<int32_t>(GetNumber(key), "CDataFile.GetInt32", key, impl_->contents->fileName);
}

// Unlike GetNumber, a missing key raises an error. Nonzero numbers are true; texts go through
// TextToBool, whose own error is replaced by one naming the key and file. A table is a mismatch.
bool CDataFile::GetBoolean(const std::string& key) const {
  const Value* v = impl_->Values().Find(key);
  const std::string& file = impl_->contents->fileName;
  if (!v)
    throw OxError(err::TypeMismatch, "CDataFile.GetBoolean",
                  "Type mismatch: " + KeyAndFile(key, file) + " is missing; it must hold True or False");
  if (const bool* b = std::get_if<bool>(v)) return *b;
  if (const int64_t* n = std::get_if<int64_t>(v)) return *n != 0;
  if (const double* d = std::get_if<double>(v)) return *d != 0.0;
  if (const std::string* s = std::get_if<std::string>(v)) {
    try {
      return TextToBool(*s);
    } catch (const OxError&) {
    }
  }
  TypeMismatchAt("CDataFile.GetBoolean", key, file, *v, "True or False");
}

// Empty for a store that was never loaded.
const std::string& CDataFile::FileName() const { return impl_->contents->fileName; }

// Numbers are formatted with FormatGeneral, integers through double, and booleans as "True" or
// "False"; only a table raises a mismatch.
std::string CDataFile::GetText(const std::string& key, std::optional<std::string> defaultValue) const {
  const Value* v = impl_->Values().Find(key);
  if (!v) return defaultValue.value_or(std::string());
  if (const std::string* s = std::get_if<std::string>(v)) return *s;
  if (const double* d = std::get_if<double>(v)) return FormatGeneral(*d);
  if (const int64_t* n = std::get_if<int64_t>(v)) return FormatGeneral(static_cast<double>(*n));
  if (const bool* b = std::get_if<bool>(v)) return *b ? "True" : "False";
  TypeMismatchAt("CDataFile.GetText", key, impl_->contents->fileName, *v, "a text");
}

// A missing key or a value that is not a table gives an empty Table2D, not an error.
Table2D CDataFile::GetArray(const std::string& key) const {
  const Value* v = impl_->Values().Find(key);
  if (const Table2D* t = v ? std::get_if<Table2D>(v) : nullptr) return *t;
  return {};
}

// Returns a copy of the stored value, of whatever kind.
std::optional<CDataFile::Value> CDataFile::GetValue(const std::string& key) const {
  const Value* v = impl_->Values().Find(key);
  if (!v) return std::nullopt;
  return *v;
}

bool CDataFile::HasKey(const std::string& key) const { return impl_->Values().Contains(key); }

// Keys in the order they were first set.
std::vector<std::string> CDataFile::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(impl_->Values().Entries().size());
  for (const auto& entry : impl_->Values().Entries()) keys.push_back(entry.first);
  return keys;
}

// Counts every ReadKeyedFile call, including those from ReadOnce scopes and appends.
long long CDataFile::FilesParsedForTesting() { return g_filesParsed; }

// Any negative argument switches the hook off; n lets n saves succeed before one fails.
void CDataFile::InjectSaveFailureForTesting(int successfulSavesBeforeFailure) {
  g_failAfterSaves = successfulSavesBeforeFailure < 0 ? -1 : successfulSavesBeforeFailure;
}

// Trims spaces and tabs, then accepts "true" or "false" in any case, or a numeric text that is
// true when nonzero. Example: " TRUE " gives true and "0.0" gives false; anything else raises a
// type mismatch.
bool TextToBool(const std::string& text) {
  const std::string t = Trimmed(text);
  if (EqualsIgnoringCase(t, "true")) return true;
  if (EqualsIgnoringCase(t, "false")) return false;
  if (IsNumeric(t)) return ToNumber(t) != 0.0;
  TypeMismatch("TextToBool");
}

}  // namespace ox
