#pragma once

// How the chat list is ordered. Every mode ends with the newest id as the last tie-breaker, so
// the order is total and the list never reshuffles equal rows between two reads.
enum class ChatSortMode {
    lastMessage, // newest message first; chats without messages at the end
    updated,
    created,
    titleAsc,
    titleDesc,
};
