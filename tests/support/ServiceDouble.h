#pragma once

// One service double for the whole test program: generating its data and keys once keeps the suite quick.

#include <cstdlib>

#include "servicedouble/Server.h"

namespace TestSupport {

inline ServiceDouble::Server& Double() {
    static ServiceDouble::Server* server = [] {
        // Not a static object: a client of another static's clean-up may still reach it while statics go.
        auto* s = new ServiceDouble::Server();
        s->Start();
        // At exit, before the TLS library's own clean-up (set up earlier, so run later): the serving threads
        // end, and the double's certificate folder goes with it.
        std::atexit([] { delete &Double(); });
        return s;
    }();
    return *server;
}

}  // namespace TestSupport
