/*
 * Builds an http::Request from method, URL and body, leaving its other members at their defaults.
 */
#pragma once

#include "http/Request.h"

#include <string>

inline http::Request makeRequest(http::Method method, std::string url, std::string body = {})
{
    http::Request request;
    request.method = method;
    request.url = std::move(url);
    request.body = std::move(body);
    return request;
}
