#pragma once
// Enumerations identified by a raw value: one table per enum gives the raw value of each case in
// declaration order, which is also the order of allCases().
#include <QString>
#include <array>
#include <optional>
#include <string_view>

template <typename E> struct RawValues; // specialise: static constexpr std::array values

template <typename E> constexpr auto allCases() {
    constexpr auto& values = RawValues<E>::values;
    std::array<E, values.size()> cases{};
    for (std::size_t i = 0; i < values.size(); ++i)
        cases[i] = static_cast<E>(i);
    return cases;
}

template <typename E> auto rawValue(E e) {
    const auto raw = RawValues<E>::values[static_cast<std::size_t>(e)];
    if constexpr (std::is_convertible_v<decltype(raw), std::string_view>)
        return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    else
        return raw;
}

/// Exact, case-sensitive match of a raw value; no value when none matches.
template <typename E> std::optional<E> enumFromRaw(const QString& raw) {
    const QByteArray utf8 = raw.toUtf8();
    const std::string_view wanted(utf8.constData(), std::size_t(utf8.size()));
    const auto& values = RawValues<E>::values;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] == wanted)
            return static_cast<E>(i);
    return std::nullopt;
}

template <typename E> std::optional<E> enumFromRaw(int raw) {
    const auto& values = RawValues<E>::values;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] == raw)
            return static_cast<E>(i);
    return std::nullopt;
}
