#pragma once
// How far one network request may go: the size of its answer, its time in
// all, and its time without a byte moving. Every client of the site, the
// settings' checks and the sync take their limits from here.
#include <QtGlobal>

namespace kestrova {

struct RequestLimits {
    qint64 maxAnswerBytes = 0; // the body as it arrives (after decompression)
    int deadlineMs = 0;        // from the request's start to its last byte
    int idleMs = 0;            // the longest stretch in which nothing is sent or received
};

// The site's posts feed and REST answers, and publishing: 16 MiB, 60 s in
// all, 20 s without a byte.
RequestLimits siteRequestLimits();
// The settings' connection checks: 2 MiB, 15 s, 10 s.
RequestLimits checkRequestLimits();

// `limits` with the times of the environment, where it sets them:
// KESTROVA_NET_DEADLINE and KESTROVA_NET_IDLE, in seconds (fractions
// allowed, more than 0 and at most 3600). Values that are not such a number
// are ignored. The presets above already apply this.
RequestLimits withEnvironmentTimes(RequestLimits limits);

} // namespace kestrova
