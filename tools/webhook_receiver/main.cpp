// Demo peer for the ERP webhook integration: accepts calls on 127.0.0.1,
// checks Basic credentials and prints what it received.

#include "Options.h"
#include "Receiver.h"

#include <httplib.h>

#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <stdexcept>
#include <thread>

int main(int argc, char** argv)
{
    webhook::Options options;
    try {
        options = webhook::parseOptions(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::cerr << "webhook-receiver: " << e.what() << "\n\n" << webhook::usage();
        return 2;
    }
    if (options.help) {
        std::cout << webhook::usage();
        return 0;
    }

    // Signals are taken by one waiting thread, which stops the server
    // cleanly; every other thread (the server's workers too) blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    httplib::Server server;
    webhook::Receiver receiver(options, std::cout);
    receiver.install(server);

    const int port = options.port == 0 ? server.bind_to_any_port("127.0.0.1")
                                       : (server.bind_to_port("127.0.0.1", options.port) ? options.port : -1);
    if (port <= 0) {
        std::cerr << "webhook-receiver: cannot listen on 127.0.0.1:" << options.port << '\n';
        return 1;
    }

    std::thread waiter([&server, &stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });

    std::cout << "webhook-receiver listening on http://127.0.0.1:" << port << "/ (user " << options.user << ")"
              << std::endl;
    const bool ok = server.listen_after_bind();

    // Wakes the waiter when the server ended on its own.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return ok ? 0 : 1;
}
