#pragma once

#include <QString>

// The product's own defaults, each named once: the install script applies the same ones when it is given no flag.
namespace Product {

constexpr int webPort = 8470;
constexpr int grpcPort = 8471;
// The port on which Redad (the `tower` setting) receives the servers' metrics over OTLP.
constexpr int metricsPort = 4318;
constexpr int runners = 2;

// The Compose project of an installation whose settings name none.
inline QString defaultComposeProject() {
    return QStringLiteral("orvantic");
}

// The address the browser opens for the web interface on port.
inline QString address(int port) {
    return QStringLiteral("http://localhost:") + QString::number(port);
}

} // namespace Product
