/*
 * Turns a URL-encoded form body into a map of decoded names and values. The body is split at "&"
 * and "=" before decoding, so an encoded separator stays inside its value: "a=1%262&b=x+y" gives a
 * as "1&2" and b as "x y".
 */
#pragma once

#include <map>
#include <string>

namespace TestSupport {

// The fields of a form body as a test reads them back ("+" a blank, "%XX" a byte).
inline std::string FormDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" with fewer than two characters after it is copied as it stands.
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

inline std::map<std::string, std::string> FormFields(const std::string& body) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        auto end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const auto equals = pair.find('=');
        // A piece without "=" is dropped, and a repeated name keeps its last value.
        if (equals != std::string::npos) fields[FormDecode(pair.substr(0, equals))] = FormDecode(pair.substr(equals + 1));
        start = end + 1;
    }
    return fields;
}

}  // namespace TestSupport
