/*
 * Answers finished(true) as soon as the host name has been looked up; the connection that follows
 * is merely closed again once made. A socket error or an expired timer answers finished(false).
 */
#include "HostCheck.h"

#include <QTcpSocket>
#include <QTimer>

HostCheck::HostCheck(QObject* parent) : QObject(parent), socket_(new QTcpSocket(this)), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    connect(socket_, &QTcpSocket::hostFound, this, &HostCheck::slotSocketHostFound);
    connect(socket_, &QTcpSocket::errorOccurred, this, &HostCheck::slotSocketError);
    connect(socket_, &QTcpSocket::connected, this, [this] {
        timer_->stop();
        socket_->abort();
    });
    connect(timer_, &QTimer::timeout, this, &HostCheck::slotTimeout);
}

void HostCheck::start(const QUrl& url)
{
    if (socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->abort();
    // Started before the look-up and stopped only on connection or error, so one period covers
    // look-up and connection together.
    timer_->start(timeoutMs_);
    socket_->connectToHost(url.host(), quint16(url.port(0)), QIODevice::ReadWrite);
}

void HostCheck::slotSocketHostFound() { emit finished(true); }

void HostCheck::slotSocketError(QAbstractSocket::SocketError)
{
    timer_->stop();
    emit finished(false);
}

void HostCheck::slotTimeout()
{
    // No answer at all within the wait counts as not found.
    socket_->abort();
    emit finished(false);
}
