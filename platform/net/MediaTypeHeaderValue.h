#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::Net {

// A media type with its parameters, as a Content-Type or Accept value: "text/html; charset=utf-8".
class MediaTypeHeaderValue {
public:
    using Parameter = std::pair<std::string, std::string>;  // name and value as written (a quoted value keeps its quotes)

    // FormatException unless mediaType is "type/subtype".
    explicit MediaTypeHeaderValue(std::string_view mediaType);
    MediaTypeHeaderValue(std::string_view mediaType, std::string_view charSet);
    virtual ~MediaTypeHeaderValue() = default;

    static MediaTypeHeaderValue Parse(std::string_view text);
    static std::optional<MediaTypeHeaderValue> TryParse(std::string_view text);

    const std::string& MediaType() const { return _mediaType; }
    std::optional<std::string> CharSet() const;  // unquoted
    void CharSet(std::string_view value);
    const std::vector<Parameter>& Parameters() const { return _parameters; }

    std::string ToString() const;

protected:
    MediaTypeHeaderValue() = default;
    // Reads "type/subtype *( ; parameter )" from text at pos, stopping before a "," or the end.
    static bool ParseAt(std::string_view text, std::size_t& pos, MediaTypeHeaderValue& result);
    std::optional<std::string> Find(std::string_view name) const;
    void Set(std::string_view name, std::string value);

private:
    std::string _mediaType;
    std::vector<Parameter> _parameters;
};

// One entry of an Accept header; Quality is its "q" weight when it has one.
class MediaTypeWithQualityHeaderValue : public MediaTypeHeaderValue {
public:
    explicit MediaTypeWithQualityHeaderValue(std::string_view mediaType) : MediaTypeHeaderValue(mediaType) {}
    MediaTypeWithQualityHeaderValue(std::string_view mediaType, double quality);

    static MediaTypeWithQualityHeaderValue Parse(std::string_view text);
    // A comma-separated list of media ranges, as an Accept header holds; FormatException when any is invalid.
    static std::vector<MediaTypeWithQualityHeaderValue> ParseList(std::string_view text);

    std::optional<double> Quality() const;

private:
    MediaTypeWithQualityHeaderValue() = default;
};

}  // namespace Platform::Net
