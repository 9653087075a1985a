#pragma once
// Turns one request into its reply: the CDN servers (hosts "dl<N>.<domain>"),
// the course service (POST "/", GET "player/" and "img/" with the query p, v, u)
// and the web site pages (everything else on the other hosts).
// Stateless; runs on the server thread.

#include "DevRequest.h"
#include "DevResponse.h"

class DevState;

class DevRouter
{
public:
    static DevResponse route(const DevRequest &request, DevState &state);

private:
    static DevResponse cdn(const DevRequest &request, DevState &state);
    static DevResponse service(const DevRequest &request, DevState &state);
    static DevResponse site(const DevRequest &request, DevState &state);
    static bool hasServiceQuery(const DevRequest &request);
};
