#pragma once
// A small HTTP server on a free loopback port that misbehaves on purpose, in
// a thread of its own, so that it also serves while a test blocks on a child
// process. Every connection gets the same behaviour:
//  - silent:  reads the request and never answers;
//  - drip:    a 200 with a large Content-Length, then one byte per interval;
//  - endless: a 200 without a length, then data as fast as the socket takes
//             it, for ever;
//  - huge:    a 200 that declares a body of a terabyte, then data as endless;
//  - answer:  a complete 200 with the given body (a well-behaved peer).
#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

namespace kestrova::test {

class HostileServer {
public:
    enum class Mode { silent, drip, endless, huge, answer };

    explicit HostileServer(Mode mode, int dripIntervalMs = 200, QByteArray body = {});
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    QString baseUrl() const;
    quint16 port() const { return port_; }
    // Connections accepted so far.
    int connections() const { return connections_.load(); }

private:
    class Worker;
    QThread thread_;
    Worker* worker_ = nullptr;
    quint16 port_ = 0;
    std::atomic<int> connections_{0};
};

} // namespace kestrova::test
