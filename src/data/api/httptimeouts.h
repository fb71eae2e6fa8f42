#pragma once

#include <chrono>

// Longest waits without progress. Each counts time without data, not the length of the whole
// exchange, so a long reply that keeps streaming never times out.
struct HttpTimeouts {
    std::chrono::milliseconds connect { std::chrono::seconds(30) };
    std::chrono::milliseconds receive { std::chrono::seconds(120) };
    std::chrono::milliseconds streamReceive { std::chrono::seconds(300) };
};
