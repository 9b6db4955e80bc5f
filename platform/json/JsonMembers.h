#pragma once

#include <cstddef>
#include <string_view>
#include <tuple>
#include <utility>

// A record lists its members once, after its definition and in the record's namespace:
//
//   struct Reserve { std::optional<std::string> key; std::optional<std::string> value; };
//   QUILLORA_MEMBERS(Reserve, key, value)
//
// The macro defines QuilloraMembers(const Reserve*), found by argument-dependent lookup, which yields a
// constexpr tuple of (name, member pointer) pairs in declaration order, and QuilloraRecordName(const Reserve*),
// the record's own name (the XML forms name their elements after it). Everything that works by member
// name (the JSON reader and writer, and whatever else needs the list) walks that one tuple.
namespace Platform::Json {

template <class R, class M>
struct Member {
    using Record = R;
    using Type = M;
    std::string_view name;
    M R::*pointer;
};

template <class R, class M>
constexpr Member<R, M> MakeMember(std::string_view name, M R::*pointer) {
    return {name, pointer};
}

template <class R>
concept Record = requires {
    QuilloraMembers(static_cast<const R*>(nullptr));
};

template <Record R>
constexpr auto RecordMembers() {
    return QuilloraMembers(static_cast<const R*>(nullptr));
}

// Calls f(member) for each Member<R, M> of R, in declaration order.
template <Record R>
constexpr std::string_view RecordName() {
    return QuilloraRecordName(static_cast<const R*>(nullptr));
}

template <Record R, class F>
constexpr void ForEachMember(F&& f) {
    std::apply([&](const auto&... member) { (f(member), ...); }, RecordMembers<R>());
}

}  // namespace Platform::Json

#define QUILLORA_MEMBERS_PARENS ()
// Enough rescans for records of up to 64 members.
#define QUILLORA_MEMBERS_EXPAND(...) \
    QUILLORA_MEMBERS_EXPAND3(QUILLORA_MEMBERS_EXPAND3(QUILLORA_MEMBERS_EXPAND3(QUILLORA_MEMBERS_EXPAND3(__VA_ARGS__))))
#define QUILLORA_MEMBERS_EXPAND3(...) \
    QUILLORA_MEMBERS_EXPAND2(QUILLORA_MEMBERS_EXPAND2(QUILLORA_MEMBERS_EXPAND2(QUILLORA_MEMBERS_EXPAND2(__VA_ARGS__))))
#define QUILLORA_MEMBERS_EXPAND2(...) \
    QUILLORA_MEMBERS_EXPAND1(QUILLORA_MEMBERS_EXPAND1(QUILLORA_MEMBERS_EXPAND1(QUILLORA_MEMBERS_EXPAND1(__VA_ARGS__))))
#define QUILLORA_MEMBERS_EXPAND1(...) __VA_ARGS__
#define QUILLORA_MEMBERS_ENTRY(Type, name) ::Platform::Json::MakeMember(#name, &Type::name)
#define QUILLORA_MEMBERS_EACH(Type, first, ...) \
    QUILLORA_MEMBERS_ENTRY(Type, first) __VA_OPT__(, QUILLORA_MEMBERS_AGAIN QUILLORA_MEMBERS_PARENS(Type, __VA_ARGS__))
#define QUILLORA_MEMBERS_AGAIN() QUILLORA_MEMBERS_EACH

#define QUILLORA_MEMBERS(Type, ...)                                                                \
    [[maybe_unused]] constexpr auto QuilloraMembers(const Type*) {                                 \
        return std::make_tuple(QUILLORA_MEMBERS_EXPAND(QUILLORA_MEMBERS_EACH(Type, __VA_ARGS__))); \
    }                                                                                              \
    [[maybe_unused]] constexpr std::string_view QuilloraRecordName(const Type*) { return #Type; }
