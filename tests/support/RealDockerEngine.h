#pragma once
// A real Docker engine for the tests that meet one: this machine's dockerd (Debian's docker.io package) with the
// client of the same package, started as root on a socket, data root and exec root inside a short folder of its own
// (/tmp/ovd-XXXXXX: the engine's unix sockets live under it, within the 108-byte limit).
//
// It touches nothing else on the machine. The engine runs in a mount and network namespace of its own: there the
// root file system is read-only except its folder, and /run, /opt and /etc/docker are empty private folders, so it
// can neither find the system's containerd or Docker socket nor leave a key, a socket or a plug-in folder behind;
// every mount it makes lives in that namespace and ends with it. It starts its own containerd (in its own
// namespaces), makes no iptables rules, no bridge and changes no kernel setting; it stores with the vfs driver.
// It dies with the test process (the parent-death signal), and stop() ends it by its process id.
//
// Nothing here skips or fails a test: unavailable() says why no engine runs, and the test decides.

#include "TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class RealDockerEngine {
public:
    // Finds the programs, makes the folder and starts the engine, waiting until it answers.
    RealDockerEngine();
    // Stops the engine and removes its folder with everything in it.
    ~RealDockerEngine();
    RealDockerEngine(const RealDockerEngine&) = delete;
    RealDockerEngine& operator=(const RealDockerEngine&) = delete;

    // Why no engine can run here (not root, no dockerd, it did not answer …); empty once one has answered.
    const QString& unavailable() const { return unavailable_; }

    // Starts the engine (again, on the same data) and waits up to a minute until it answers; false when it does not
    // (then log() tells why).
    bool start();
    // SIGTERM to the engine's process, SIGKILL 30 seconds later; answers once it and its containerd are gone.
    void stop();
    bool running();

    // The engine's address for DOCKER_HOST: unix://<folder>/docker.sock.
    QString host() const;
    // A folder whose one entry, "docker", is the engine's own client: first on PATH, it wins over the fake.
    QString clientDir() const;
    // env with DOCKER_HOST naming this engine (and no other Docker setting: context, TLS) and clientDir() first on
    // PATH.
    QProcessEnvironment environment(QProcessEnvironment env) const;
    // Runs the real client against this engine.
    TestSupport::ProcessRun client(const QStringList& arguments, int timeoutMs = 30000) const;

    // The last 4 KiB of what the engine printed, for failure messages.
    QString log() const;

private:
    QString path(const QString& name) const { return dir_ + QLatin1Char('/') + name; }
    void removeFolder();

    QString dir_;
    QString dockerd_;
    QString client_;
    QString unshare_;
    std::unique_ptr<QProcess> process_;
    QString unavailable_;
};
