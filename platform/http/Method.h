/*
 * Gives the method word for the request line; the views cover whole literals, so Client.cpp can
 * pass data() as a C string.
 */
#pragma once

#include <string_view>

namespace http {

enum class Method { Get, Post, Put, Delete, Patch };

constexpr std::string_view methodName(Method method)
{
    switch (method) {
    case Method::Get:
        return "GET";
    case Method::Post:
        return "POST";
    case Method::Put:
        return "PUT";
    case Method::Delete:
        return "DELETE";
    case Method::Patch:
        return "PATCH";
    }
    return "GET";
}

} // namespace http
