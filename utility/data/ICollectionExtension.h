#pragma once

#include <memory>
#include <utility>

#include "platform/core/Exceptions.h"

namespace Halvo::Utils::Data {

class ICollectionExtension {
public:
    ICollectionExtension() = delete;

    // Adds item and yields the same collection, so that adds can be chained.
    template <class Collection, class T>
    requires requires(Collection& c, T t) { c.Add(std::move(t)); } || requires(Collection& c, T t) {
        c.push_back(std::move(t));
    }
    static Collection& Adding(Collection& list, T item) {
        if constexpr (requires { list.Add(std::move(item)); }) {
            list.Add(std::move(item));
        } else {
            list.push_back(std::move(item));
        }
        return list;
    }

    // Collections shared by reference, as the view model's lists are.
    template <class Collection, class T>
    static const std::shared_ptr<Collection>& Adding(const std::shared_ptr<Collection>& list, T item) {
        if (!list) throw Platform::ArgumentNullException("list");
        Adding(*list, std::move(item));
        return list;
    }
};

}  // namespace Halvo::Utils::Data
