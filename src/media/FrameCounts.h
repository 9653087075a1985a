#pragma once
// Frame accounting of one open media, for benchmarks and logs. Written by the
// Decoder thread (decoded, dropped by rate and queue) and the Player thread
// (dropped behind, painted, late); any thread reads. Reset at each open.

#include <atomic>

struct FrameCounts {
    std::atomic<int> decoded{0};       // video frames out of the decoder
    std::atomic<int> droppedRate{0};   // dropped because the rate needs fewer frames
    // Dropped because the frame queue ran low (audio first) or the picture
    // would have come late (the sound is read ahead of it). The latest such
    // picture of the file's last second counts once a later one takes its
    // place or a seek or close discards it: until then it is kept, to be
    // shown if the file ends first.
    std::atomic<int> droppedQueue{0};
    // Dropped at the head of the queue because the pictures handed out before
    // it had not been freed by their receiver yet (Player::PICTURES_OUT_LIMIT).
    std::atomic<int> droppedBehind{0};
    std::atomic<int> painted{0};       // video frames released to Paint
    std::atomic<int> late{0};          // painted more than one frame interval behind the audio written

    void Reset()
    {
        decoded = 0;
        droppedRate = 0;
        droppedQueue = 0;
        droppedBehind = 0;
        painted = 0;
        late = 0;
    }
};
