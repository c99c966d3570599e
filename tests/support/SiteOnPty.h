#pragma once

#include "IvqSerialComm.h"
#include "LinkPacket.h"
#include "PtyPeer.h"
#include "Site.h"
#include "TempHome.h"

#include <QStringList>
#include <deque>

// A site whose serial link is open on a pseudo-terminal, with a scripted unit at the far end:
// each request is decoded and kept, and answered with the next scripted answer body (framed),
// or with nothing once the script runs out.
struct SiteOnPty
{
    SiteOnPty()
    {
        peer.mapAsPort(home.program->portMapDirectory(), 1);
        site = std::make_unique<Site>(*home.program, 0);
        site->serialLink().setPortNum(1);
        site->serialLink().setTimeout(200);
        site->serialLink().vqcConnect();
        peer.setReply([this](const QByteArray &frame) {
            QByteArray body;
            LinkPacket::verify(frame, body);
            requests.push_back(body);
            if (answers.empty())
                return QByteArray();
            const QByteArray next = answers.front();
            answers.pop_front();
            return LinkPacket::encode(next);
        });
    }

    // Answers every request from now on with the same body.
    void answerAlways(const QByteArray &body, int times = 64)
    {
        for (int i = 0; i < times; ++i)
            answers.push_back(body);
    }

    Program &program() { return *home.program; }
    QString lastLogMessage() const
    {
        const auto &rows = home.program->messageLog().rows();
        return rows.empty() ? QString() : rows.back().message;
    }

    TempHome home;
    PtyPeer peer;
    std::unique_ptr<Site> site;
    std::deque<QByteArray> answers;
    std::vector<QByteArray> requests;
};
