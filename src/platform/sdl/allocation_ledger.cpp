#include "platform/sdl/allocation_ledger.h"

#include <SDL.h>

#include <csetjmp>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

namespace snow {

struct AllocationLedger::Book {
    size_t budget;
    std::function<bool()> givenUp;
    std::unordered_map<void*, size_t> live;
    size_t bytes = 0;
    Stop stopped = Stop::kNone;
    std::jmp_buf stop;
};

namespace {

SDL_malloc_func g_malloc = nullptr;
SDL_calloc_func g_calloc = nullptr;
SDL_realloc_func g_realloc = nullptr;
SDL_free_func g_free = nullptr;

thread_local AllocationLedger::Book* t_book = nullptr;

// Gives back all the decode held (through SDL, which counts its blocks) and leaves it. Nothing on the way back to the
// jump has a destructor to run: the frames between are the C decoder's and these functions', which keep no objects
// across a call that may stop.
[[noreturn]] void Stop(AllocationLedger::Book& book, AllocationLedger::Stop why) {
    t_book = nullptr;
    for (const auto& [block, size] : book.live) {
        SDL_free(block);
    }
    book.live.clear();
    book.bytes = 0;
    book.stopped = why;
    std::longjmp(book.stop, 1);
}

// Stops the decode unless `grows` more bytes keep it within its budget.
void Admit(AllocationLedger::Book& book, size_t grows) {
    if (book.givenUp && book.givenUp()) {
        Stop(book, AllocationLedger::Stop::kAbandoned);
    }
    if (grows > book.budget - book.bytes) {
        Stop(book, AllocationLedger::Stop::kOverBudget);
    }
}

void Record(AllocationLedger::Book& book, void* block, size_t size) {
    bool recorded = false;
    try {
        book.live.emplace(block, size);
        recorded = true;
    } catch (const std::bad_alloc&) {
    }
    if (!recorded) {
        g_free(block);
        Stop(book, AllocationLedger::Stop::kOverBudget);
    }
    book.bytes += size;
}

// Takes `block` off the books (a block from before the decode was never on them).
void Forget(AllocationLedger::Book& book, void* block) {
    if (const auto it = book.live.find(block); it != book.live.end()) {
        book.bytes -= it->second;
        book.live.erase(it);
    }
}

void* SDLCALL LedgerMalloc(size_t size) {
    AllocationLedger::Book* book = t_book;
    if (!book) {
        return g_malloc(size);
    }
    Admit(*book, size);
    void* block = g_malloc(size);
    if (block) {
        Record(*book, block, size);
    }
    return block;
}

void* SDLCALL LedgerCalloc(size_t count, size_t size) {
    AllocationLedger::Book* book = t_book;
    if (!book) {
        return g_calloc(count, size);
    }
    if (size != 0 && count > SIZE_MAX / size) {
        Stop(*book, AllocationLedger::Stop::kOverBudget);
    }
    Admit(*book, count * size);
    void* block = g_calloc(count, size);
    if (block) {
        Record(*book, block, count * size);
    }
    return block;
}

void* SDLCALL LedgerRealloc(void* block, size_t size) {
    AllocationLedger::Book* book = t_book;
    if (!book) {
        return g_realloc(block, size);
    }
    const auto it = block ? book->live.find(block) : book->live.end();
    const size_t had = it == book->live.end() ? 0 : it->second;
    Admit(*book, size > had ? size - had : 0);
    void* moved = g_realloc(block, size);
    if (!moved && size != 0) {
        return nullptr; // the old block stands, on the books as before
    }
    if (it != book->live.end()) {
        book->bytes -= had;
        book->live.erase(it);
    }
    if (moved) {
        Record(*book, moved, size);
    }
    return moved;
}

void SDLCALL LedgerFree(void* block) {
    if (AllocationLedger::Book* book = t_book; book && block) {
        Forget(*book, block);
    }
    g_free(block);
}

} // namespace

AllocationLedger::AllocationLedger(size_t budgetBytes, std::function<bool()> givenUp)
    : book_(new Book{budgetBytes, std::move(givenUp), {}, 0, Stop::kNone, {}}) {}

AllocationLedger::~AllocationLedger() {
    delete book_;
}

void* AllocationLedger::Run(void* (*decode)(void*), void* arg) {
    Install();
    book_->stopped = Stop::kNone;
    if (setjmp(book_->stop) != 0) {
        return nullptr;
    }
    t_book = book_;
    void* result = decode(arg);
    t_book = nullptr;
    book_->live.clear();
    book_->bytes = 0;
    return result;
}

AllocationLedger::Stop AllocationLedger::Stopped() const {
    return book_->stopped;
}

void AllocationLedger::Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        SDL_GetMemoryFunctions(&g_malloc, &g_calloc, &g_realloc, &g_free);
        SDL_SetMemoryFunctions(LedgerMalloc, LedgerCalloc, LedgerRealloc, LedgerFree);
    });
}

} // namespace snow
