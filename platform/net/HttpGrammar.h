#pragma once

#include <string>
#include <string_view>

// Pieces of the HTTP message grammar shared by the header types.
namespace Platform::Net::Detail {

bool IsTokenChar(char c);
bool IsToken(std::string_view text);
bool IsWhitespace(char c);
std::string_view TrimWhitespace(std::string_view text);

// A field value may hold visible characters, spaces, tabs and bytes above 0x7F, and nothing else.
bool IsValidFieldValue(std::string_view value);

// Each reads one element at text[pos] and moves pos past it; false (pos unchanged) when none is there.
bool ReadToken(std::string_view text, std::size_t& pos);
bool ReadQuotedString(std::string_view text, std::size_t& pos);
bool ReadComment(std::string_view text, std::size_t& pos);
std::size_t SkipWhitespace(std::string_view text, std::size_t pos);

// product *( RWS ( product / comment ) ), surrounding whitespace allowed.
bool IsValidUserAgent(std::string_view value);

std::string Unquote(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace Platform::Net::Detail
