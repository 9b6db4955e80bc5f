/*
 * Holds a phone's reported names, its canonical names and a resolved flag as independent values.
 * Setters neither check nor derive anything, so whoever fills the object must keep the parts
 * consistent.
 */
#pragma once

#include <optional>
#include <string>

namespace Halvo::Utils::Device {

// A phone's reported maker and model beside its marketing name.
class CanonicalPhoneName {
public:
    CanonicalPhoneName() = default;

    // The getters return references into this object: they must not outlive it, and they show
    // later changes made by the setters.
    const std::optional<std::string>& ReportedManufacturer() const { return _reportedManufacturer; }
    void ReportedManufacturer(std::optional<std::string> value) { _reportedManufacturer = std::move(value); }
    const std::optional<std::string>& ReportedModel() const { return _reportedModel; }
    void ReportedModel(std::optional<std::string> value) { _reportedModel = std::move(value); }
    const std::optional<std::string>& CanonicalManufacturer() const { return _canonicalManufacturer; }
    void CanonicalManufacturer(std::optional<std::string> value) { _canonicalManufacturer = std::move(value); }
    const std::optional<std::string>& CanonicalModel() const { return _canonicalModel; }
    void CanonicalModel(std::optional<std::string> value) { _canonicalModel = std::move(value); }
    const std::optional<std::string>& Comments() const { return _comments; }
    void Comments(std::optional<std::string> value) { _comments = std::move(value); }
    bool IsResolved() const { return _isResolved; }
    // Set by the caller alone; filling in the canonical names does not change it, and
    // FullCanonicalName does not consult it.
    void IsResolved(bool value) { _isResolved = value; }

    // Maker and model with one space between them; a null part counts as empty, so the space is always there.
    std::string FullCanonicalName() const { return _canonicalManufacturer.value_or("") + " " + _canonicalModel.value_or(""); }

private:
    std::optional<std::string> _reportedManufacturer;
    std::optional<std::string> _reportedModel;
    // Null and empty stay distinct through the getter, but FullCanonicalName treats them alike: no
    // maker with model "X1" gives " X1".
    std::optional<std::string> _canonicalManufacturer;
    std::optional<std::string> _canonicalModel;
    std::optional<std::string> _comments;
    bool _isResolved = false;
};

}  // namespace Halvo::Utils::Device
