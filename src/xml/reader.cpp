#include "xml/reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include <expat.h>

#include "platform/errors.h"
#include "platform/files.h"
#include "text/text.h"
#include "xml/legacy_encodings.h"

// Offsets past 2 GiB: expat's are 32 bits on Windows unless it and this program are both
// built with XML_LARGE_SIZE.
static_assert(sizeof(XML_Index) == 8, "expat must be used with XML_LARGE_SIZE");

namespace xml {
namespace {

// Separates the namespace URI from the local name in expat's names; it cannot occur in a URI.
constexpr char name_separator = '\n';
constexpr std::size_t file_buffer_size = 1 << 16;  // small enough to stay in cache while parsed

// All reader state, handed to expat as user data.
struct ParseState {
  XML_Parser parser;
  ReadHandler& handler;
  std::exception_ptr failure;  // thrown by the handler; expat is stopped and it is rethrown
  bool reporting_text = false;  // whether expat has the character data handler now
  std::string declared_encoding{};  // as the XML declaration names it; empty where it names none
};

// Runs one handler call; an exception must not unwind through expat's C frames.
template <typename Call>
void guarded(void* user_data, Call call) {
  auto* state = static_cast<ParseState*>(user_data);
  if (state->failure) return;
  try {
    call(*state);
  } catch (...) {
    state->failure = std::current_exception();
    XML_StopParser(state->parser, XML_FALSE);
  }
}

void XMLCALL character_data(void* user_data, const XML_Char* data, int length);

// After each tag: text is reported only while the handler wants it.
void ask_for_text(ParseState& state) {
  bool wanted = state.handler.wants_text();
  if (wanted == state.reporting_text) return;
  XML_SetCharacterDataHandler(state.parser, wanted ? character_data : nullptr);
  state.reporting_text = wanted;
}

void XMLCALL start_element(void* user_data, const XML_Char* name, const XML_Char** attributes) {
  guarded(user_data, [&](ParseState& state) {
    state.handler.start_element(split_name(name), Attributes(attributes));
    ask_for_text(state);
  });
}

void XMLCALL end_element(void* user_data, const XML_Char*) {
  guarded(user_data, [](ParseState& state) {
    state.handler.end_element();
    ask_for_text(state);
  });
}

void XMLCALL character_data(void* user_data, const XML_Char* data, int length) {
  guarded(user_data, [&](ParseState& state) { state.handler.text({data, static_cast<std::size_t>(length)}); });
}

void XMLCALL document_type_declaration(void* user_data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  guarded(user_data, [](ParseState& state) { state.handler.document_type_declaration(); });
}

void XMLCALL namespace_declaration(void* user_data, const XML_Char* prefix, const XML_Char* uri) {
  guarded(user_data, [&](ParseState& state) { state.handler.namespace_declaration(prefix ? prefix : "", uri ? uri : ""); });
}

void XMLCALL xml_declaration(void* user_data, const XML_Char*, const XML_Char* encoding, int) {
  guarded(user_data, [&](ParseState& state) { state.declared_encoding = encoding ? encoding : ""; });
}

// An external entity is neither loaded nor an error: its reference expands to nothing.
int XMLCALL skip_external_entity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
  return XML_STATUS_OK;
}

using ParserPtr = std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)>;

ParserPtr create_parser() {
  ParserPtr parser(XML_ParserCreateNS(nullptr, name_separator), &XML_ParserFree);
  if (!parser) throw std::bad_alloc();
  XML_SetElementHandler(parser.get(), start_element, end_element);
  XML_SetStartNamespaceDeclHandler(parser.get(), namespace_declaration);
  XML_SetStartDoctypeDeclHandler(parser.get(), document_type_declaration);
  XML_SetXmlDeclHandler(parser.get(), xml_declaration);
  XML_SetUnknownEncodingHandler(parser.get(), read_legacy_encoding, nullptr);
  XML_SetExternalEntityRefHandler(parser.get(), skip_external_entity);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  return parser;
}

// Whether the bytes where the parser stopped begin a UTF-8 character; true where they
// cannot be seen.
bool utf8_where_stopped(XML_Parser parser) {
  int offset = 0, size = 0;
  const char* buffer = XML_GetInputContext(parser, &offset, &size);
  return !buffer || offset >= size ||
         text::first_character({buffer + offset, static_cast<std::size_t>(size - offset)}).code >= 0;
}

ReadError::Break what_broke(XML_Error error) {
  using Break = ReadError::Break;
  switch (error) {
    case XML_ERROR_NO_ELEMENTS:
    case XML_ERROR_UNCLOSED_TOKEN:
    case XML_ERROR_PARTIAL_CHAR:
    case XML_ERROR_UNCLOSED_CDATA_SECTION: return Break::ends_early;
    case XML_ERROR_TAG_MISMATCH: return Break::tag_mismatch;
    case XML_ERROR_UNBOUND_PREFIX: return Break::unknown_prefix;
    case XML_ERROR_INVALID_TOKEN:
    case XML_ERROR_BAD_CHAR_REF: return Break::bad_character;
    case XML_ERROR_DUPLICATE_ATTRIBUTE: return Break::duplicate_attribute;
    case XML_ERROR_UNDEFINED_ENTITY: return Break::undefined_entity;
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT: return Break::after_end;
    case XML_ERROR_UNKNOWN_ENCODING:
    case XML_ERROR_INCORRECT_ENCODING: return Break::encoding;
    default: return Break::malformed;
  }
}

[[noreturn]] void throw_parse_error(const ParseState& state) {
  const XML_Parser parser = state.parser;
  const XML_Error error = XML_GetErrorCode(parser);
  const ReadError::Position position{static_cast<std::uint64_t>(XML_GetCurrentLineNumber(parser)),
                                     static_cast<std::uint64_t>(XML_GetCurrentColumnNumber(parser)) + 1};
  const std::string message = XML_ErrorString(error);
  ReadError::Cause cause = ReadError::Cause::other;
  if (error == XML_ERROR_UNKNOWN_ENCODING) {
    cause = ReadError::Cause::unknown_encoding;
  } else if (error == XML_ERROR_INVALID_TOKEN && state.declared_encoding.empty() && !utf8_where_stopped(parser)) {
    cause = ReadError::Cause::not_utf8;
  }
  throw ReadError(message, cause, cause == ReadError::Cause::unknown_encoding ? state.declared_encoding : "", position,
                  what_broke(error));
}

// Reads up to `size` bytes at `offset`: the number read, 0 at the end.
std::size_t read_at(const platform::SourceFile& file, char* buffer, std::size_t size, std::uint64_t offset) {
  std::error_code error;
  const std::int64_t length = file.read_at(buffer, size, offset, error);
  if (length < 0) throw ReadError(platform::error_text(error));
  return static_cast<std::size_t>(length);
}

// Moves up to `capacity` bytes from the front of `text` into `buffer`.
std::size_t take_front(std::string_view& text, char* buffer, std::size_t capacity) {
  const std::size_t length = std::min(capacity, text.size());
  std::memcpy(buffer, text.data(), length);
  text.remove_prefix(length);
  return length;
}

}  // namespace

// Lets the handler ask the parser where its events lie, for as long as it is alive.
class Reading {
 public:
  Reading(ReadHandler& handler, XML_Parser parser) : handler_(handler) { handler_.parser_ = parser; }
  ~Reading() { handler_.parser_ = nullptr; }
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;

 private:
  ReadHandler& handler_;
};

namespace {

// Drives the parser over chunks that `fill(buffer, capacity)` supplies; it returns the
// number of bytes it wrote, 0 at the end.
void parse(ReadHandler& handler, std::size_t buffer_size, const std::function<std::size_t(char*, std::size_t)>& fill) {
  ParserPtr parser = create_parser();
  ParseState state{parser.get(), handler, nullptr};
  XML_SetUserData(parser.get(), &state);
  Reading reading(handler, parser.get());
  ask_for_text(state);
  for (;;) {
    void* buffer = XML_GetBuffer(parser.get(), static_cast<int>(buffer_size));
    if (!buffer) throw std::bad_alloc();
    std::size_t length = fill(static_cast<char*>(buffer), buffer_size);
    XML_Status status = XML_ParseBuffer(parser.get(), static_cast<int>(length), length == 0);
    if (state.failure) std::rethrow_exception(state.failure);
    if (status != XML_STATUS_OK) throw_parse_error(state);
    if (length == 0) return;
  }
}

}  // namespace

NameView split_name(const char* name) {
  const char* separator = std::strchr(name, name_separator);
  if (!separator) return {{}, name};
  return {std::string_view(name, separator - name), separator + 1};
}

ByteRange ReadHandler::current_tag() const {
  const auto begin = static_cast<std::uint64_t>(XML_GetCurrentByteIndex(parser_));
  return {begin, begin + XML_GetCurrentByteCount(parser_)};
}

void read_file(const platform::SourceFile& file, ReadHandler& handler,
               const std::function<void(std::uint64_t bytes_read)>& between_chunks, const DocumentBytes& bytes) {
  if (!file.is_open()) {
    throw ReadError(file.failure(), file.not_regular_file() ? ReadError::Cause::not_regular_file : ReadError::Cause::other);
  }
  std::uint64_t bytes_read = 0;
  std::string_view closing = bytes.closing;
  bool file_read = bytes.end == 0;
  parse(handler, file_buffer_size, [&](char* buffer, std::size_t capacity) -> std::size_t {
    if (between_chunks) between_chunks(bytes_read);
    if (!file_read) {
      const std::size_t length = read_at(file, buffer, std::min<std::uint64_t>(capacity, bytes.end - bytes_read), bytes_read);
      bytes_read += length;
      file_read = length == 0 || bytes_read == bytes.end;
      if (length > 0) return length;
    }
    return take_front(closing, buffer, capacity);
  });
}

void read_file(const std::filesystem::path& path, ReadHandler& handler,
               const std::function<void(std::uint64_t bytes_read)>& between_chunks) {
  read_file(platform::SourceFile(path), handler, between_chunks);
}

std::string read_bytes(const platform::SourceFile& file, std::uint64_t begin, std::uint64_t end) {
  std::string bytes;
  char buffer[1 << 14];
  while (bytes.size() < end - begin) {
    const std::size_t length =
        read_at(file, buffer, std::min<std::uint64_t>(sizeof buffer, end - begin - bytes.size()), begin + bytes.size());
    if (length == 0) break;
    bytes.append(buffer, length);
  }
  return bytes;
}

void read_framed_range(std::string_view before, const platform::SourceFile& file, ByteRange range,
                       std::string_view after, ReadHandler& handler, const std::function<void()>& between_chunks) {
  std::uint64_t position = range.begin;
  parse(handler, file_buffer_size, [&](char* buffer, std::size_t capacity) -> std::size_t {
    if (between_chunks) between_chunks();
    if (!before.empty()) return take_front(before, buffer, capacity);
    if (position < range.end) {
      const std::size_t length = read_at(file, buffer, std::min<std::uint64_t>(capacity, range.end - position), position);
      position = length == 0 ? range.end : position + length;
      if (length > 0) return length;
    }
    return take_front(after, buffer, capacity);
  });
}

void read_text(std::string_view document, ReadHandler& handler, std::size_t chunk_size) {
  parse(handler, chunk_size, [&](char* buffer, std::size_t capacity) { return take_front(document, buffer, capacity); });
}

}  // namespace xml
