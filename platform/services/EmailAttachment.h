#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/storage/RandomAccessStreamReference.h"

namespace Platform::ApplicationModel::Email {

// A file to go with an e-mail: the name the recipient sees and where its bytes come from.
class EmailAttachment {
public:
    EmailAttachment() = default;
    EmailAttachment(std::string fileName, std::shared_ptr<Storage::Streams::RandomAccessStreamReference> data)
        : _fileName(std::move(fileName)), _data(std::move(data)) {}

    const std::string& FileName() const { return _fileName; }
    void FileName(std::string value) { _fileName = std::move(value); }
    const std::shared_ptr<Storage::Streams::RandomAccessStreamReference>& Data() const { return _data; }
    void Data(std::shared_ptr<Storage::Streams::RandomAccessStreamReference> value) { _data = std::move(value); }

private:
    std::string _fileName;
    std::shared_ptr<Storage::Streams::RandomAccessStreamReference> _data;
};

}  // namespace Platform::ApplicationModel::Email
