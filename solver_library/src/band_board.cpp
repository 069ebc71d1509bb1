#include "band_board.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

// SSE2 is part of every x86-64 processor. Elsewhere, or built with
// GRIDWICK_PORTABLE, plain loops do the same work.
#if !defined(GRIDWICK_PORTABLE) && (defined(__SSE2__) || defined(_M_X64))
#define GRIDWICK_SSE2 1
#include <emmintrin.h>
#else
#define GRIDWICK_SSE2 0
#endif
#if defined(__BMI2__)
#include <immintrin.h>
#endif

namespace gridwick::detail::GRIDWICK_BAND_BUILD {
namespace {

using Word = BandBoard::Word;

// Within a band, cell (row r, column c) is bit 9 * r + c, so a band's bits
// run in index order and bit k of band b is cell 27 * b + k. Patterns of
// mini-rows have bit 3 * row + box; patterns of mini-columns, per stack,
// bit 3 * band + column % 3, and the three stacks of a digit side by side,
// nine bits each.
constexpr Word row_cells = 0x1ff;
constexpr Word band_cells = 0x7ffffff;

constexpr Word row_mask(int row) { return row_cells << (9 * row); }
// The row of the band that holds `cell`, a one-bit word.
constexpr Word row_mask_of(Word cell) {
    return cell <= row_mask(0) ? row_mask(0) : cell <= row_mask(1) ? row_mask(1) : row_mask(2);
}
// All three rows of a set of columns (nine bits).
constexpr Word columns_mask(Word columns) { return columns | columns << 9 | columns << 18; }
// The set of columns in which the word has a cell.
constexpr Word columns_of(Word cells) { return (cells | cells >> 9 | cells >> 18) & row_cells; }

struct Tables {
    // Bit k: the row's nine bits reach box k of the band.
    std::array<std::uint8_t, 512> boxes_of_row{};
    // For a pattern, the mini-rows of every way that fits it; 0 when none
    // does. And their cells (their columns for a stack's pattern, below),
    // so that a filter looks them up beside the ways, not after them.
    std::array<std::uint16_t, 512> kept_by_ways{};
    std::array<Word, 512> kept_cells{};
    // For a pattern, the number of ways that fit it, and the first two.
    std::array<std::uint8_t, 512> way_count{};
    std::array<std::array<std::uint16_t, 2>, 512> first_ways{};
    // The band of each word.
    std::array<std::uint8_t, 27> band_of_word{};
    // The cells of the mini-rows of a pattern.
    std::array<Word, 512> minirow_cells{};
    // The number of bits of each nine-bit value.
    std::array<std::uint8_t, 512> bit_counts{};
    // The cells of a cell's row and box within its band, by its bit there,
    // less the cell itself.
    std::array<Word, 27> band_peers{};
    // For a stack's pattern, the mini-columns of every way that fits it as
    // the bands' columns of the first stack, band b's at bit 9 * b.
    std::array<Word, 512> kept_columns{};
};

constexpr Tables make_tables() {
    Tables t;
    constexpr int ways[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (unsigned v = 0; v < 512; ++v) {
        for (const auto& boxes : ways) {
            unsigned way = 0;
            for (int row = 0; row < 3; ++row) way |= 1u << (3 * row + boxes[row]);
            if ((v & way) != way) continue;
            t.kept_by_ways[v] = static_cast<std::uint16_t>(t.kept_by_ways[v] | way);
            if (t.way_count[v] < 2) t.first_ways[v][t.way_count[v]] = static_cast<std::uint16_t>(way);
            ++t.way_count[v];
        }
        for (int row = 0; row < 3; ++row) {
            const unsigned boxes = (v >> (3 * row)) & 7;
            for (int box = 0; box < 3; ++box) {
                if ((boxes >> box & 1) != 0) t.minirow_cells[v] |= Word{7} << (9 * row + 3 * box);
            }
        }
        // As a row of nine cells: the boxes it reaches.
        for (int box = 0; box < 3; ++box) {
            if (((v >> (3 * box)) & 7) != 0) t.boxes_of_row[v] = static_cast<std::uint8_t>(t.boxes_of_row[v] | 1u << box);
        }
        t.bit_counts[v] = static_cast<std::uint8_t>(std::popcount(v));
    }
    for (unsigned v = 0; v < 512; ++v) {
        const unsigned kept = t.kept_by_ways[v];
        t.kept_cells[v] = t.minirow_cells[kept];
        for (int band = 0; band < 3; ++band) t.kept_columns[v] |= Word{(kept >> (3 * band)) & 7} << (9 * band);
    }
    for (int index = 0; index < 27; ++index) t.band_of_word[index] = static_cast<std::uint8_t>(index / 9);
    for (int bit = 0; bit < 27; ++bit) {
        const Word box = columns_mask(Word{7} << (bit % 9 / 3 * 3));
        t.band_peers[bit] = (row_mask(bit / 9) | box) & ~(Word{1} << bit);
    }
    return t;
}

constexpr Tables tables = make_tables();

// The whole rows of a band that hold a cell of `cells`, without a branch or
// a table look: per row, adding 0xff to the low eight bits carries into the
// ninth exactly when one of them is set, so with the ninth or'ed in the top
// bits mark the rows that hold one, and the multiply spreads each mark over
// its row.
constexpr Word rows_holding(Word cells) {
    constexpr Word low_eight = 0xff | 0xff << 9 | 0xff << 18;
    constexpr Word top_bits = Word{1} << 8 | Word{1} << 17 | Word{1} << 26;
    return (((((cells & low_eight) + low_eight) | cells) & top_bits) >> 8) * row_cells;
}

// The whole boxes of a band that hold a cell of `cells`.
constexpr Word boxes_holding(Word cells) {
    const Word columns = columns_of(cells);
    return columns_mask(((columns | columns >> 1 | columns >> 2) & (1 | 1 << 3 | 1 << 6)) * 7);
}

// The columns of band `band` in a digit's stack patterns.
constexpr Word band_columns(Word stack_patterns, int band) {
    return ((stack_patterns >> (3 * band)) & 7) | ((stack_patterns >> (9 + 3 * band)) & 7) << 3 |
           ((stack_patterns >> (18 + 3 * band)) & 7) << 6;
}

// Patterns of three units side by side, nine bits each: the three bands'
// box patterns of a digit, or its three stacks' patterns.
//
// Lines are three bits each; `line_low` has the lowest bit of every line.
constexpr Word line_low = 0x1249249;
// Every bit of each line that has one of `low_bits`, a subset of line_low.
constexpr Word whole_of(Word low_bits) { return low_bits | low_bits << 1 | low_bits << 2; }

// The mini-lines of the lines that reach one box only, unit by unit: bit
// arithmetic rather than table looks, which the triads made a tenth of the
// search time.
constexpr Word lone_in_units(Word patterns) {
    const Word a = patterns & line_low;
    const Word b = patterns >> 1 & line_low;
    const Word c = patterns >> 2 & line_low;
    const Word two_or_more = (a & b) | (c & (a | b));
    return patterns & whole_of((a | b | c) & ~two_or_more);
}

#if GRIDWICK_SSE2
// The same for four digits' patterns at once.
__m128i lone_in_units(__m128i patterns) {
    const __m128i low = _mm_set1_epi32(static_cast<int>(line_low));
    const __m128i a = _mm_and_si128(patterns, low);
    const __m128i b = _mm_and_si128(_mm_srli_epi32(patterns, 1), low);
    const __m128i c = _mm_and_si128(_mm_srli_epi32(patterns, 2), low);
    const __m128i two_or_more = _mm_or_si128(_mm_and_si128(a, b), _mm_and_si128(c, _mm_or_si128(a, b)));
    const __m128i one = _mm_andnot_si128(two_or_more, _mm_or_si128(_mm_or_si128(a, b), c));
    return _mm_and_si128(patterns, _mm_or_si128(_mm_or_si128(one, _mm_slli_epi32(one, 1)), _mm_slli_epi32(one, 2)));
}
#endif

// The box pattern of a word: bit 3 * row + box where the row has a cell in
// the box. The build for BMI2 gathers the boxes' marks with one PEXT, which
// the filters wait for; elsewhere three table looks do it.
inline unsigned box_pattern(Word cells) {
#if defined(__BMI2__)
    return _pext_u32(cells | cells >> 1 | cells >> 2, line_low);
#else
    return tables.boxes_of_row[cells & row_cells] | tables.boxes_of_row[(cells >> 9) & row_cells] << 3 |
           tables.boxes_of_row[cells >> 18] << 6;
#endif
}

// All three mini-lines of each line that has one in the patterns.
constexpr Word whole_lines(Word patterns) {
    return whole_of((patterns | patterns >> 1 | patterns >> 2) & line_low);
}

// Targets without a popcount instruction (the x86-64 baseline) make
// std::popcount a library call, which took a tenth of the search time.
constexpr int count_cells(Word cells) {
    return tables.bit_counts[cells & row_cells] + tables.bit_counts[(cells >> 9) & row_cells] +
           tables.bit_counts[cells >> 18];
}

constexpr int next_band(int band) { return band == 2 ? 0 : band + 1; }
constexpr int previous_band(int band) { return band == 0 ? 2 : band - 1; }

// Counts, bit by bit over nine patterns, how many have each bit: at least
// one, two, three and four of them.
struct BitCounter {
    Word one = 0, two = 0, three = 0, four = 0;

    void add(Word bits) {
        four |= three & bits;
        three |= two & bits;
        two |= one & bits;
        one |= bits;
    }
    Word exactly_three() const { return three & ~four; }
};

#if GRIDWICK_SSE2
// A BitCounter four lanes wide.
struct LaneCounter {
    __m128i one, two, three, four;

    // The counts of two disjoint groups added together, lane by lane.
    static LaneCounter merge(const LaneCounter& a, const LaneCounter& b) {
        const auto both = [](__m128i x, __m128i y) { return _mm_and_si128(x, y); };
        const auto any = [](__m128i x, __m128i y) { return _mm_or_si128(x, y); };
        return {any(a.one, b.one), any(any(a.two, b.two), both(a.one, b.one)),
                any(any(a.three, b.three), any(both(a.two, b.one), both(a.one, b.two))),
                any(any(any(a.four, b.four), both(a.three, b.one)), any(both(a.two, b.two), both(a.one, b.three)))};
    }
    // Each field with its lanes in the order `Order` (an _mm_shuffle_epi32 control).
    template <int Order>
    LaneCounter shuffled() const {
        return {_mm_shuffle_epi32(one, Order), _mm_shuffle_epi32(two, Order), _mm_shuffle_epi32(three, Order),
                _mm_shuffle_epi32(four, Order)};
    }
};

// The counter of eight words, four in each vector: each lane counts two of
// them, then the lanes fold together.
inline BitCounter count_bits(__m128i first, __m128i second) {
    const __m128i zero = _mm_setzero_si128();
    LaneCounter lanes{_mm_or_si128(first, second), _mm_and_si128(first, second), zero, zero};
    lanes = LaneCounter::merge(lanes, lanes.shuffled<0x4e>());  // lanes 0+2 and 1+3
    lanes = LaneCounter::merge(lanes, lanes.shuffled<0xb1>());  // then 0+1
    return {static_cast<Word>(_mm_cvtsi128_si32(lanes.one)), static_cast<Word>(_mm_cvtsi128_si32(lanes.two)),
            static_cast<Word>(_mm_cvtsi128_si32(lanes.three)), static_cast<Word>(_mm_cvtsi128_si32(lanes.four))};
}
#endif

}  // namespace

int BandBoard::Branch::count() const {
    switch (kind) {
        case Kind::cell: return tables.bit_counts[digits];
        case Kind::ways: return 2;
        case Kind::none: break;
    }
    return 0;
}

BandBoard::BandBoard(const SearchProblem& problem, Failures& failures) : failures_(&failures) {
    for (int band = 0; band < 3; ++band) {
        for (int bit = 0; bit < 27; ++bit) {
            const int cell = 27 * band + bit;
            unsigned digits = problem.open[cell] ? problem.allowed[cell] : digit_bit(problem.given[cell]);
            for (; digits != 0; digits &= digits - 1) cand_[word(std::countr_zero(digits), band)] |= Word{1} << bit;
        }
    }
    unsolved_.fill(band_cells);
    // No word equals its filtered_ yet: each is filtered once, and every
    // digit's stacks too.
    std::fill_n(filtered_.begin(), 27, ~Word{0});
    stacks_due_ = row_cells;
}

BandBoard::BandBoard(const GridDigits& grid, Failures& failures) : failures_(&failures) {
    // The cells that hold each digit, band by band; the empty cells after them.
    std::array<Word, 30> given_at{};  // [3 * (digit - 1) + band], empty cells at 27..29
#if GRIDWICK_SSE2
    // Sixteen cells per compare, a quarter of the cell-by-cell loop's work.
    alignas(16) std::array<std::uint8_t, 96> bytes{};
    std::copy(grid.begin(), grid.end(), bytes.begin());
    __m128i chunks[6];  // NOLINT: an array of vectors, which std::array would strip of their alignment
    for (int chunk = 0; chunk < 6; ++chunk) {
        chunks[chunk] = _mm_load_si128(reinterpret_cast<const __m128i*>(&bytes[16 * static_cast<std::size_t>(chunk)]));
    }
    for (int value = 0; value <= 9; ++value) {
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
        std::array<std::uint64_t, 6> masks{};
        for (int chunk = 0; chunk < 6; ++chunk) {
            masks[chunk] = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunks[chunk], wanted)));
        }
        const std::uint64_t low = masks[0] | masks[1] << 16 | masks[2] << 32 | masks[3] << 48;  // cells 0..63
        const std::uint64_t high = masks[4] | masks[5] << 16;                                  // cells 64..95
        const int slot = value == 0 ? 9 : value - 1;
        given_at[3 * slot] = static_cast<Word>(low) & band_cells;
        given_at[3 * slot + 1] = static_cast<Word>(low >> 27) & band_cells;
        given_at[3 * slot + 2] = static_cast<Word>(low >> 54 | high << 10) & band_cells;
    }
#else
    // Empty cells go to a tenth slot, without a branch: on a typical grid
    // whether a cell is given is a coin toss for the processor.
    for (int band = 0; band < 3; ++band) {
        for (int bit = 0; bit < 27; ++bit) {
            constexpr std::array<std::uint8_t, 10> slots{9, 0, 1, 2, 3, 4, 5, 6, 7, 8};
            given_at[3 * slots[grid[27 * band + bit]] + static_cast<unsigned>(band)] |= Word{1} << bit;
        }
    }
#endif
    for (int band = 0; band < 3; ++band) unsolved_[band] = given_at[27 + band];
    // Each digit may stand where no given cell of the row, column or box
    // holds it, and where it is given. Given cells are decided from the start.
    for (int digit = 0; digit < 9; ++digit) {
        const Word* const given = &given_at[static_cast<std::size_t>(3 * digit)];
        const Word free_columns = columns_mask(row_cells & ~columns_of(given[0] | given[1] | given[2]));
        for (int band = 0; band < 3; ++band) {
            const Word taken = rows_holding(given[band]) | boxes_holding(given[band]);
            cand_[word(digit, band)] = (free_columns & unsolved_[band] & ~taken) | given[band];
        }
    }
    std::fill_n(filtered_.begin(), 27, ~Word{0});
    stacks_due_ = row_cells;
}

inline bool BandBoard::filter(int index, unsigned& due) {
    const int band = tables.band_of_word[index];
    const int digit = index - 9 * band;
    const Word candidates = cand_[index];
    const unsigned pattern = box_pattern(candidates);
    const unsigned kept = tables.kept_by_ways[pattern];
    if (kept == 0) {
        count_failure(band, digit);
        return false;
    }
    const Word cells = candidates & tables.kept_cells[pattern];
    band_patterns_[index] = static_cast<std::uint16_t>(kept);
    way_counts_[static_cast<std::size_t>(16 * band + digit)] = tables.way_count[pattern];
    // New columns call for the stacks' ways; new rows alone do not.
    const auto columns = static_cast<std::uint16_t>(columns_of(cells));
    stacks_due_ |= unsigned{columns != columns_[index]} << digit;
    columns_[index] = columns;

    // Rows left with one cell for the digit decide their cells, which every
    // other digit of the band then loses. Without a branch: whether a row
    // has one cell is a coin toss for the processor, and mispredicted
    // branches had been a third of the time on easy grids. Nor with table
    // looks: a filter waits for the one before it in its band, and each look
    // on the way lengthens that wait (looks here and for the cells above
    // took 5% more time). Every row has a cell left, so taking the lowest
    // from each leaves nothing of the rows that had one; rows_holding took
    // 4% off testing the rows one by one. Rows decided before are decided
    // again, which changes nothing: their cell has left the other words
    // already.
    const Word beyond_lowest = cells & (cells - (Word{1} | Word{1} << 9 | Word{1} << 18));
    const Word decided = cells & ~rows_holding(beyond_lowest);
    unsolved_[band] &= ~decided;
    due |= leave_decided(band, digit, cells, decided) << (9 * band);
    filtered_[index] = cells;
    return true;
}

inline unsigned BandBoard::leave_decided(int band, int digit, Word cells, Word decided) {
    // The word itself keeps `cells`; the others lose `decided`.
    Word* const band_words = &cand_[static_cast<std::size_t>(9 * band)];
    unsigned hit = 0;
#if GRIDWICK_SSE2
    // The whole band in vectors, the word itself among them, rather than
    // the loop below: the compiler vectorizes that too, but stores the word
    // itself apart, and the next filter's vector load of the band then waits
    // for that store. The loop took 5 to 9% more time on the hard sets.
    const __m128i own = _mm_set1_epi32(digit);
    const __m128i keep_cells = _mm_set1_epi32(static_cast<int>(cells));
    const __m128i lose = _mm_set1_epi32(static_cast<int>(decided));
    const __m128i others_keep = _mm_set1_epi32(static_cast<int>(~decided));
    const __m128i zero = _mm_setzero_si128();
    const auto update = [&](int first, __m128i lanes) {
        auto* const at = reinterpret_cast<__m128i*>(&band_words[first]);
        const __m128i words = _mm_loadu_si128(at);
        const __m128i is_own = _mm_cmpeq_epi32(lanes, own);
        const __m128i untouched = _mm_cmpeq_epi32(_mm_and_si128(words, lose), zero);
        hit |= (~static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(untouched, is_own)))) & 0xf)
               << first;
        const __m128i mask = _mm_or_si128(_mm_and_si128(is_own, keep_cells), _mm_andnot_si128(is_own, others_keep));
        _mm_storeu_si128(at, _mm_and_si128(words, mask));
    };
    update(1, _mm_set_epi32(4, 3, 2, 1));
    update(5, _mm_set_epi32(8, 7, 6, 5));
    const Word first_mask = digit == 0 ? cells : ~decided;
    hit |= unsigned{digit != 0 && (band_words[0] & decided) != 0};
    band_words[0] &= first_mask;
#else
    for (int other = 0; other < 9; ++other) {
        hit |= unsigned{other != digit && (band_words[other] & decided) != 0} << other;
        band_words[other] &= other == digit ? cells : ~decided;
    }
#endif
    return hit;
}

inline bool BandBoard::filter_stacks(int digit, unsigned& due) {
    const Word columns[3] = {columns_[word(digit, 0)], columns_[word(digit, 1)], columns_[word(digit, 2)]};
    Word patterns = 0;
    Word kept_columns = 0;  // band b's at bit 9 * b
    for (int stack = 0; stack < 3; ++stack) {
        const int shift = 3 * stack;
        const unsigned pattern = (columns[0] >> shift & 7) | (columns[1] >> shift & 7) << 3 |
                                 (columns[2] >> shift & 7) << 6;
        const unsigned kept = tables.kept_by_ways[pattern];
        way_counts_[static_cast<std::size_t>(16 * (3 + stack) + digit)] = tables.way_count[pattern];
        if (kept == 0) {
            count_failure(3 + stack, digit);
            return false;
        }
        patterns |= Word{kept} << (9 * stack);
        kept_columns |= tables.kept_columns[pattern] << shift;
    }
    stack_patterns_[digit] = patterns;
    for (int band = 0; band < 3; ++band) {
        const Word band_kept = (kept_columns >> (9 * band)) & row_cells;
        Word& cells = cand_[word(digit, band)];
        const Word kept = cells & columns_mask(band_kept);
        due |= unsigned{kept != cells} << word(digit, band);
        cells = kept;
        // The columns the ways leave: when the word's next filter finds just
        // these, the stacks would find what they found now. Comparing with
        // the columns from before the ways had filtered the stacks again for
        // nothing a third of the time.
        columns_[word(digit, band)] = static_cast<std::uint16_t>(columns[band] & band_kept);
    }
    return true;
}

unsigned BandBoard::changed_words() const {
    unsigned same = 0;
#if GRIDWICK_SSE2
    // Four words per compare: a quarter of the scalar loop's instructions,
    // and no branches.
    for (int first = 0; first < word_slots; first += 4) {
        const __m128i now = _mm_load_si128(reinterpret_cast<const __m128i*>(&cand_[first]));
        const __m128i then = _mm_load_si128(reinterpret_cast<const __m128i*>(&filtered_[first]));
        same |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(now, then)))) << first;
    }
#else
    for (int index = 0; index < word_slots; ++index) same |= unsigned{cand_[index] == filtered_[index]} << index;
#endif
    return ~same & band_cells;
}

inline bool BandBoard::filter_changed_words() {
    // The words changed elsewhere are found by comparing; those that the
    // filters change, as they change them. Comparing all words again after
    // every sweep had cost 6 to 7% of the time on the hard sets.
    unsigned due = changed_words();
    for (;;) {
        // Bands first, until they settle: a digit's columns may change
        // several times before its stacks are looked at once.
        // In sweeps over the words in index order, so that a word that
        // changes again before its turn is filtered once for all its changes.
        // Taking the lowest due word each time instead filtered some words
        // again and again, and took 10% more time. The next sweep is taken
        // before the last word of a sweep is filtered, leaving the words that
        // filter changes to the sweep after: one loop rather than one per
        // sweep, and 4 to 5% faster.
        for (unsigned sweep = due; sweep != 0;) {
            const int index = std::countr_zero(sweep);
            sweep &= sweep - 1;
            due &= ~(1u << index);
            if (sweep == 0) [[unlikely]] sweep = due;
            if (!filter(index, due)) return false;
        }
        // The last filter's words.
        if (due != 0) continue;
        if (stacks_due_ == 0) return true;
        for (; stacks_due_ != 0; stacks_due_ &= stacks_due_ - 1) {
            if (!filter_stacks(std::countr_zero(stacks_due_), due)) return false;
        }
    }
}

inline bool BandBoard::place_naked_singles(bool& found) {
    for (int band = 0; band < 3; ++band) {
        const Word open = unsolved_[band];
        if (open == 0) continue;
        Word once = 0;
        Word twice = 0;
        for (int digit = 0; digit < 9; ++digit) {
            const Word cells = cand_[word(digit, band)];
            twice |= once & cells;
            once |= cells;
        }
        if ((open & ~once) != 0) return false;
        for (Word singles = open & ~twice; singles != 0; singles &= singles - 1) {
            const Word cell = singles & (~singles + 1);
            int digit = 0;
            while (digit < 9 && (cand_[word(digit, band)] & cell) == 0) ++digit;
            // An earlier single of this sweep took the cell's digit.
            if (digit == 9) return false;
            cand_[word(digit, band)] &= ~row_mask_of(cell) | cell;
            found = true;
        }
    }
    return true;
}

namespace {

// The triad rules over the nine digits' patterns of three units side by
// side, for the open mini-lines (those with an undecided cell): each digit's
// mini-lines that it must lose, when `any` is set. False on a
// contradiction: a mini-line that fewer than three digits can reach, or that
// four must use.
inline bool triad_losses(const std::array<Word, 9>& patterns, Word open, std::array<Word, 9>& lost, bool& any) {
    std::array<Word, 9> lone{};
    BitCounter can;
    BitCounter must;
#if GRIDWICK_SSE2
    // Digits 0..7 four at a time, digit 8 alone: this halved the cost of the
    // triads, which the scalar loop spent mostly on spilling its counters.
    const __m128i patterns_low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&patterns[0]));
    const __m128i patterns_high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&patterns[4]));
    const __m128i lone_low = lone_in_units(patterns_low);
    const __m128i lone_high = lone_in_units(patterns_high);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&lone[0]), lone_low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&lone[4]), lone_high);
    can = count_bits(patterns_low, patterns_high);
    must = count_bits(lone_low, lone_high);
    lone[8] = lone_in_units(patterns[8]);
    can.add(patterns[8]);
    must.add(lone[8]);
#else
    for (int digit = 0; digit < 9; ++digit) {
        lone[digit] = lone_in_units(patterns[digit]);
        can.add(patterns[digit]);
        must.add(lone[digit]);
    }
#endif
    if ((~can.three & band_cells) != 0 || must.four != 0) return false;
    // A mini-line that only three digits reach holds those three: each of
    // them leaves the rest of its line. One that three digits must use holds
    // no other digit.
    const Word reached_by_three = can.exactly_three() & open;
    const Word used_by_three = must.three & open;
    any = (reached_by_three | used_by_three) != 0;
    if (!any) return true;
    for (int digit = 0; digit < 9; ++digit) {
        const Word needed = reached_by_three & patterns[digit];
        lost[digit] = (whole_lines(needed) & ~needed) | (used_by_three & ~lone[digit]);
    }
    return true;
}

}  // namespace

bool BandBoard::apply_triads(bool& found) {
    // Easy grids come here solved more often than not.
    if ((unsolved_[0] | unsolved_[1] | unsolved_[2]) == 0) return true;
    // Without a branch per word: whether one loses cells is a coin toss.
    Word lost_cells = 0;
    const auto keep = [&](int index, Word cells) {
        lost_cells |= cand_[index] & ~cells;
        cand_[index] &= cells;
    };
    // Mini-rows: the bands' box patterns, all bands at once.
    std::array<Word, 9> patterns{};
    std::array<Word, 9> lost{};
    for (int digit = 0; digit < 9; ++digit) {
        patterns[digit] = Word{band_patterns_[word(digit, 0)]} | Word{band_patterns_[word(digit, 1)]} << 9 |
                          Word{band_patterns_[word(digit, 2)]} << 18;
    }
    const Word open_minirows = box_pattern(unsolved_[0]) | box_pattern(unsolved_[1]) << 9 | box_pattern(unsolved_[2]) << 18;
    bool any = false;
    if (!triad_losses(patterns, open_minirows, lost, any)) return false;
    for (int digit = 0; any && digit < 9; ++digit) {
        for (int band = 0; band < 3; ++band) {
            keep(word(digit, band), ~tables.minirow_cells[(lost[digit] >> (9 * band)) & 0x1ff]);
        }
    }
    // Mini-columns: the stacks' patterns.
    Word open_minicolumns = 0;
    for (int band = 0; band < 3; ++band) {
        const Word columns = columns_of(unsolved_[band]);
        open_minicolumns |= (columns & 7) << (3 * band) | (columns >> 3 & 7) << (9 + 3 * band) |
                            (columns >> 6 & 7) << (18 + 3 * band);
    }
    std::copy_n(stack_patterns_.begin(), 9, patterns.begin());
    if (!triad_losses(patterns, open_minicolumns, lost, any)) return false;
    for (int digit = 0; any && digit < 9; ++digit) {
        for (int band = 0; band < 3; ++band) keep(word(digit, band), ~columns_mask(band_columns(lost[digit], band)));
    }
    found = lost_cells != 0;
    return true;
}

bool BandBoard::propagate() {
    const int taken = std::exchange(taken_, -1);
    if (draw_conclusions()) return true;
    // The digit of a way that failed at once is worth branching on again.
    if (taken >= 0) count_failure(taken / 9, taken % 9);
    return false;
}

bool BandBoard::draw_conclusions() {
    // The triads once per call: taking them up again until they found
    // nothing cost 3 to 4% more instructions on the hardest sets for no
    // fewer nodes.
    bool triads_done = false;
    for (;;) {
        if (!filter_changed_words()) return false;
        bool found = false;
        if (!place_naked_singles(found)) return false;
        if (found) continue;
        if (triads_done) return true;
        triads_done = true;
        if (!apply_triads(found)) return false;
        if (!found) return true;
    }
}

BandBoard::Branch BandBoard::branch() const {
    if ((unsolved_[0] | unsolved_[1] | unsolved_[2]) == 0) return Branch{};
    const Branch ways = branch_on_ways();
    return ways.kind == Branch::Kind::ways ? ways : branch_on_pair();
}

// A digit with two ways left, in the band or stack with the fewest ways of
// all its digits; among those, the unit that failed most, and in it the digit
// that failed most (the first on a tie). Selects rather than branches: which
// unit wins is a coin toss for the processor.
BandBoard::Branch BandBoard::branch_on_ways() const {
    // Units 0..2 are the bands, 3..5 the stacks. A unit ranks by its ways,
    // then by its failures, capped below one way.
    constexpr int failures_per_way = 4096;
    int best_unit = -1;
    int best_rank = std::numeric_limits<int>::max();
    unsigned best_pairs = 0;  // the best unit's digits with two ways left
    // The filters count the ways as they go, so that each unit here is one
    // vector sum rather than nine table looks: 1 to 3% faster on the hard sets.
    for (int unit = 0; unit < 6; ++unit) {
        const std::uint8_t* const ways = &way_counts_[static_cast<std::size_t>(16 * unit)];
#if GRIDWICK_SSE2
        const __m128i counts = _mm_load_si128(reinterpret_cast<const __m128i*>(ways));
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        const int total = _mm_cvtsi128_si32(_mm_add_epi64(sums, _mm_unpackhi_epi64(sums, sums)));
        const auto pairs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(counts, _mm_set1_epi8(2)))) & 0x1ff;
#else
        int total = 0;
        unsigned pairs = 0;
        for (int digit = 0; digit < 9; ++digit) {
            total += ways[digit];
            pairs |= unsigned{ways[digit] == 2} << digit;
        }
#endif
        const auto failed = static_cast<int>(std::min<std::uint32_t>(failures_->units[unit], failures_per_way - 1));
        const int rank = total * failures_per_way - failed;
        const bool better = pairs != 0 && rank < best_rank;
        best_unit = better ? unit : best_unit;
        best_rank = better ? rank : best_rank;
        best_pairs = better ? pairs : best_pairs;
    }
    if (best_unit < 0) return Branch{};
    const std::uint32_t* const failed = &failures_->digits[static_cast<std::size_t>(9 * best_unit)];
    int digit = std::countr_zero(best_pairs);
    for (unsigned others = best_pairs & (best_pairs - 1); others != 0; others &= others - 1) {
        const int other = std::countr_zero(others);
        if (failed[other] > failed[digit]) digit = other;
    }
    const bool stack = best_unit >= 3;
    const int unit = best_unit % 3;
    const unsigned pattern =
        stack ? (stack_patterns_[digit] >> (9 * unit)) & 0x1ff : unsigned{band_patterns_[word(digit, unit)]};
    return Branch{.kind = Branch::Kind::ways, .stack = stack, .unit = unit, .digit = digit,
                  .ways = tables.first_ways[pattern]};
}

// The two-digit cell that shares a unit with the most others (deciding it
// decides more of them); failing that, the first cell with the fewest digits.
BandBoard::Branch BandBoard::branch_on_pair() const {
    std::array<Word, 3> pairs{};
    for (int band = 0; band < 3; ++band) {
        Word once = 0;
        Word twice = 0;
        Word thrice = 0;
        for (int digit = 0; digit < 9; ++digit) {
            const Word cells = cand_[word(digit, band)];
            thrice |= twice & cells;
            twice |= once & cells;
            once |= cells;
        }
        pairs[band] = unsolved_[band] & ~thrice;
    }
    int best = -1;
    int best_count = -1;
    for (int band = 0; band < 3; ++band) {
        for (Word rest = pairs[band]; rest != 0; rest &= rest - 1) {
            const int bit = std::countr_zero(rest);
            const Word column = columns_mask(Word{1} << (bit % 9));
            const int count = count_cells(pairs[band] & tables.band_peers[bit]) +
                              count_cells(pairs[next_band(band)] & column) +
                              count_cells(pairs[previous_band(band)] & column);
            if (count > best_count) {
                best = 27 * band + bit;
                best_count = count;
            }
        }
    }
    if (best < 0) {
        int best_digits = 10;
        for (int cell = 0; cell < 81; ++cell) {
            if (decided(cell)) continue;
            const int count = tables.bit_counts[digits(cell)];
            if (count < best_digits) {
                best = cell;
                best_digits = count;
            }
        }
    }
    if (best < 0) return Branch{};
    return Branch{.kind = Branch::Kind::cell, .cell = best, .digits = digits(best)};
}

BandBoard::Branch BandBoard::lowest_branch() const {
    for (int band = 0; band < 3; ++band) {
        if (unsolved_[band] == 0) continue;
        const int cell = 27 * band + std::countr_zero(unsolved_[band]);
        return Branch{.kind = Branch::Kind::cell, .cell = cell, .digits = digits(cell)};
    }
    return Branch{};
}

void BandBoard::take(const Branch& branch, int which) {
    if (branch.kind == Branch::Kind::cell) {
        unsigned digits = branch.digits;
        for (int k = 0; k < which; ++k) digits &= digits - 1;
        place(branch.cell, static_cast<DigitMask>(digits & (~digits + 1)));
        return;
    }
    const unsigned way = branch.ways[which];
    taken_ = 9 * (branch.unit + (branch.stack ? 3 : 0)) + branch.digit;
    if (!branch.stack) {
        cand_[word(branch.digit, branch.unit)] &= tables.minirow_cells[way];
        return;
    }
    for (int band = 0; band < 3; ++band) {
        const Word stack_columns = Word{7} << (3 * branch.unit);
        const Word way_columns = Word{(way >> (3 * band)) & 7} << (3 * branch.unit);
        cand_[word(branch.digit, band)] &= ~columns_mask(stack_columns & ~way_columns);
    }
}

BandBoard::Solution BandBoard::solution() const {
    Solution words;
    std::copy_n(cand_.begin(), words.size(), words.begin());
    return words;
}

DigitMask BandBoard::digits(int cell) const {
    const int band = band_of(cell);
    const int shift = cell % 27;
    unsigned mask = 0;
    for (int digit = 0; digit < 9; ++digit) mask |= (cand_[word(digit, band)] >> shift & 1) << digit;
    return static_cast<DigitMask>(mask);
}

DigitMask BandBoard::digit_at(const Solution& solution, int cell) {
    const int band = band_of(cell);
    for (int digit = 0; digit < 9; ++digit) {
        if ((solution[word(digit, band)] & bit_of(cell)) != 0) return digit_bit(static_cast<unsigned>(digit + 1));
    }
    return 0;
}

GridDigits BandBoard::grid_of(const Solution& solution) {
    GridDigits digits{};
    for (int band = 0; band < 3; ++band) {
        for (int digit = 0; digit < 9; ++digit) {
            for (Word cells = solution[word(digit, band)]; cells != 0; cells &= cells - 1) {
                digits[27 * band + std::countr_zero(cells)] = static_cast<std::uint8_t>(digit + 1);
            }
        }
    }
    return digits;
}

void BandBoard::place(int cell, DigitMask digit) {
    const Word cell_bit = bit_of(cell);
    cand_[word(digit_of(digit) - 1, band_of(cell))] &= ~row_mask_of(cell_bit) | cell_bit;
}

void BandBoard::remove(int cell, DigitMask digits) {
    for (unsigned rest = digits; rest != 0; rest &= rest - 1) {
        cand_[word(std::countr_zero(rest), band_of(cell))] &= ~bit_of(cell);
    }
}

bool BandBoard::narrow_below(const Solution& best, bool& changed) {
    changed = false;
    for (int band = 0; band < 3; ++band) {
        // Decided cells that hold the digit they hold in `best`.
        Word same = 0;
        for (int digit = 0; digit < 9; ++digit) same |= cand_[word(digit, band)] & best[word(digit, band)];
        same &= ~unsolved_[band];
        const Word differing = band_cells & ~same;
        if (differing == 0) continue;
        const int cell = 27 * band + std::countr_zero(differing);
        const DigitMask target = digit_at(best, cell);
        const DigitMask digits = this->digits(cell);
        if (decided(cell)) return digits < target;
        const DigitMask allowed = digits & static_cast<DigitMask>(target | (target - 1));
        if (allowed == 0) return false;
        if (allowed != digits) {
            remove(cell, static_cast<DigitMask>(digits & ~allowed));
            changed = true;
        }
        if (allowed == target) {
            place(cell, target);
            changed = true;
        }
        return true;
    }
    return false;  // the board holds `best` and nothing smaller
}

}  // namespace gridwick::detail::GRIDWICK_BAND_BUILD
