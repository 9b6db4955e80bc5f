#pragma once

#include <any>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/async/Task.h"
#include "platform/core/Exceptions.h"
#include "platform/json/DataContractJsonSerializer.h"
#include "platform/storage/ApplicationData.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/StorageFolder.h"
#include "platform/xml/XmlSerializer.h"

namespace Halvo::Utils::Data {

namespace Detail {
// Starts the error log's record of a caught error and does not wait for it.
void LogCaughtError(std::exception_ptr error);
}  // namespace Detail

// Records to and from JSON files, JSON text and XML text. T is a std::shared_ptr of a record (whose default is
// nothing), a list of them, or a plain value (whose default is zero or false).
class SerializerHelper {
public:
    SerializerHelper() = default;

    // Writes objectToBeSer's JSON form to fileName in defaultFolder (the local folder when none is given),
    // replacing a file of that name, or with isReplace false choosing a unique variant of the name.
    // Yields false, having started a log record, when objectToBeSer holds no T or anything fails; a failure
    // leaves the folder as it was.
    template <class T>
    static Platform::Async::Task<bool> SerializerToJson(std::any objectToBeSer, std::string fileName,
                                                        std::shared_ptr<Platform::Storage::StorageFolder> defaultFolder = nullptr,
                                                        bool isReplace = true) {
        try {
            const T* object = std::any_cast<T>(&objectToBeSer);
            if (!object) throw Platform::InvalidCastException("The object is not of the type to be written.");
            const std::string json = Platform::Json::DataContractJsonSerializer<T>().WriteObject(*object);
            const auto folder = defaultFolder ? defaultFolder : Platform::Storage::ApplicationData::Current()->LocalFolder();
            // The text goes to a file of its own first and takes the name only when whole, so a failed
            // write leaves any file of that name as it was.
            const auto staging = co_await folder->CreateFileAsync("." + fileName + ".new",
                                                                  Platform::Storage::CreationCollisionOption::GenerateUniqueName);
            std::exception_ptr failure;
            try {
                co_await Platform::Storage::FileIO::WriteTextAsync(*staging, json);
                co_await staging->RenameAsync(fileName, isReplace ? Platform::Storage::NameCollisionOption::ReplaceExisting
                                                                  : Platform::Storage::NameCollisionOption::GenerateUniqueName);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                try {
                    co_await staging->DeleteAsync();
                } catch (...) {
                }
                std::rethrow_exception(failure);
            }
            co_return true;
        } catch (...) {
            Detail::LogCaughtError(std::current_exception());
        }
        co_return false;
    }

    // The T read from the JSON file filename in defaultFolder (the local folder when none is given). A missing
    // file, malformed JSON or any other failure yields T's default, having started a log record.
    template <class T>
    static Platform::Async::Task<T> DeserializeFromJsonByFile(
        std::string filename, std::shared_ptr<Platform::Storage::StorageFolder> defaultFolder = nullptr) {
        try {
            const auto folder = defaultFolder ? defaultFolder : Platform::Storage::ApplicationData::Current()->LocalFolder();
            const auto file = co_await folder->GetFileAsync(filename);
            if (!file) co_return T{};
            const std::string text = co_await Platform::Storage::FileIO::ReadTextAsync(*file);
            co_return DeSerializeFromJsonStr<T>(text);
        } catch (...) {
            Detail::LogCaughtError(std::current_exception());
        }
        co_return T{};
    }

    // T's default for an absent or empty text; malformed JSON or a value that does not fit T raises
    // Platform::Json::JsonReaderException.
    template <class T>
    static T DeSerializeFromJsonStr(const std::optional<std::string>& jsonStr) {
        if (!jsonStr || jsonStr->empty()) return T{};
        return Platform::Json::DataContractJsonSerializer<T>().ReadObject(*jsonStr);
    }

    // The XML serialiser's document for obj, or nothing when obj is absent. A failure completes the
    // operation with its error.
    template <class T>
    static Platform::Async::Task<std::optional<std::string>> SerializeToXml(T obj) {
        if (Platform::Xml::XmlConverter<T>::IsNull(obj)) co_return std::nullopt;
        co_return Platform::Xml::XmlSerializer<T>().Serialize(obj);
    }

    // T's default for an absent or empty text; a document that does not hold a T raises InvalidOperationException.
    template <class T>
    static T DeserializeFromXml(const std::optional<std::string>& xml) {
        if (!xml || xml->empty()) return T{};
        return Platform::Xml::XmlSerializer<T>().Deserialize(*xml);
    }
};

}  // namespace Halvo::Utils::Data
