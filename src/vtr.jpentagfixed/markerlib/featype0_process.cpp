// The start-point index of the line stage: four grids of singly linked
// lists shifted by half a cell against each other, so that four cell
// reads stand in for a 3 x 3 search, and four border lists, all drawing
// their elements from one pool that each filing empties. The quad finder
// and the merge passes query it for the segments near a point.
#include "vtr.jpentagfixed/markerlib/featype0_process.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

namespace nmspce_ptg5 {

int fea0_process_grid_size = 10;
int fea0_process_max_lines = 0;
int fea0_process_find_image_width = 0;
int fea0_process_find_image_height = 0;
int fea0_process_grid_num_cellsx = 0;
int fea0_process_grid_num_cellsy = 0;

namespace {

constexpr int k_border = 7;

// One singly linked list: its first and last pool element, or -1.
struct List {
    int head = -1, tail = -1;
};

// The index, process-wide.
struct LineIndex {
    std::vector<List> grid[4];
    std::vector<int> linked_list_line, linked_list_next;
    int free_element = 0;
    List top_border, bottom_border, left_border, right_border;
    const line_s *find_lines = nullptr;
    int find_count = 0;
    std::vector<unsigned> seen;   // per segment, the query that last took it
    unsigned query = 0;
};

LineIndex g_index;

int pool_size() { return std::min(fea0_process_max_lines, int(g_index.linked_list_line.size())); }

// Takes a free element for segment i and links it at the list's tail; false when the pool is spent.
bool list_append(List &list, int i)
{
    if (g_index.free_element >= pool_size()) {
        printf("WARNING: fea0_process_featype02lookup() - linked list out of space\n");
        return false;
    }
    int e = g_index.free_element++;
    g_index.linked_list_line[size_t(e)] = i;
    g_index.linked_list_next[size_t(e)] = -1;
    if (list.tail < 0)
        list.head = e;
    else
        g_index.linked_list_next[size_t(list.tail)] = e;
    list.tail = e;
    return true;
}

// x truncated toward zero, or a key no cell has for values no int holds.
int truncated(double x)
{
    if (!(x > -1e9 && x < 1e9))
        return -1000000000;
    return int(x);
}

// The slot of the cell that (x, y) keys to in grid g, or -1 when it lies outside the table.
int slot_of(int grid, double x, double y)
{
    const int g = fea0_process_grid_size;
    const double half = g / 2.0;
    int u = (grid & 1) ? truncated(x + half) / g : truncated(x) / g;
    int v = (grid & 2) ? truncated(y + half) / g : truncated(y) / g;
    // The stride is the cells across, so a shifted key one past the last cell falls into
    // the first cell of the next row; filing and queries agree on it.
    long long slot = (long long)v * fea0_process_grid_num_cellsx + u;
    if (slot < 0 || slot >= (long long)g_index.grid[grid].size())
        return -1;
    return int(slot);
}

const List *cell_of(int grid, double x, double y)
{
    int slot = slot_of(grid, x, y);
    return slot < 0 ? nullptr : &g_index.grid[grid][size_t(slot)];
}

// A query's collector: appends indices up to a bound, each segment once when asked.
struct Collector {
    int *out;
    int max;
    int n = 0;

    void take(const List *list, bool unique)
    {
        for (int e = list ? list->head : -1; e >= 0 && n < max; e = g_index.linked_list_next[size_t(e)]) {
            int i = g_index.linked_list_line[size_t(e)];
            if (unique) {
                if (g_index.seen[size_t(i)] == g_index.query)
                    continue;
                g_index.seen[size_t(i)] = g_index.query;
            }
            out[n++] = i;
        }
    }
};

int start_lines(double x, double y, Collector &c)
{
    if (g_index.grid[0].empty() || !c.out || c.max <= 0)
        return 0;
    if (++g_index.query == 0) {
        std::fill(g_index.seen.begin(), g_index.seen.end(), 0u);
        g_index.query = 1;
    }
    for (int grid = 0; grid < 4; ++grid)
        c.take(cell_of(grid, x, y), true);
    return c.n;
}

} // namespace

void set_fea0_process_params(int width, int height, int grid_size, int max_lines)
{
    fea0_process_find_image_width = width;
    fea0_process_find_image_height = height;
    fea0_process_grid_size = std::max(grid_size, 1);
    fea0_process_max_lines = max_lines;
    fea0_process_grid_num_cellsx = (fea0_process_grid_size + width - 1) / fea0_process_grid_size;
    fea0_process_grid_num_cellsy = (fea0_process_grid_size + height - 1) / fea0_process_grid_size;
}

int init_featype0_process(int width, int height, int grid_size, int max_lines)
{
    close_featype0_process();
    set_fea0_process_params(std::max(width, 1), std::max(height, 1), grid_size, std::max(max_lines, 0));
    size_t slots = size_t(fea0_process_grid_num_cellsx + 2) * size_t(fea0_process_grid_num_cellsy + 2);
    try {
        for (auto &grid : g_index.grid)
            grid.assign(slots, List{});
        g_index.linked_list_line.assign(size_t(fea0_process_max_lines), -1);
        g_index.linked_list_next.assign(size_t(fea0_process_max_lines), -1);
    } catch (const std::bad_alloc &) {
        printf("ERROR: Can't malloc memory in init_line_process()\n");
        close_featype0_process();
        return -1;
    }
    return 0;
}

void close_featype0_process() { g_index = LineIndex{}; }

void fea0_process_featype02lookup(const line_s *lines, int count)
{
    for (auto &grid : g_index.grid)
        std::fill(grid.begin(), grid.end(), List{});
    g_index.free_element = 0;
    g_index.find_lines = lines;
    g_index.find_count = lines ? std::max(count, 0) : 0;
    if (g_index.seen.size() < size_t(g_index.find_count))
        g_index.seen.resize(size_t(g_index.find_count), 0u);
    for (int i = 0; i < g_index.find_count; ++i)
        for (int grid = 0; grid < 4; ++grid) {
            int slot = slot_of(grid, lines[i].x0, lines[i].y0);
            if (slot >= 0)
                list_append(g_index.grid[grid][size_t(slot)], i);
        }
}

void fea0_process_lines_add_borders2lookup(const line_s *lines, int count)
{
    g_index.top_border = g_index.bottom_border = g_index.left_border = g_index.right_border = List{};
    if (!lines || lines != g_index.find_lines)
        return;
    count = std::min(count, g_index.find_count);
    const double w = fea0_process_find_image_width, h = fea0_process_find_image_height;
    for (int i = 0; i < count; ++i) {
        const line_s &l = lines[i];
        if (l.y0 - k_border < 0 && l.y1 - k_border > 0)
            list_append(g_index.top_border, i);
        if (l.y0 + k_border > h && l.y1 + k_border < h)
            list_append(g_index.bottom_border, i);
        if (l.x0 - k_border < 0 && l.x1 - k_border > 0)
            list_append(g_index.left_border, i);
        if (l.x0 + k_border > w && l.x1 + k_border < w)
            list_append(g_index.right_border, i);
    }
}

int fea0_process_get_startlines(double x, double y, int *indices, int max_indices)
{
    Collector c{indices, max_indices};
    return start_lines(x, y, c);
}

int fea0_process_get_startlines_all(double x, double y, int *indices, int max_indices)
{
    Collector c{indices, max_indices};
    start_lines(x, y, c);
    if (!indices)
        return 0;
    const double w = fea0_process_find_image_width, h = fea0_process_find_image_height;
    if (y - k_border < 0)
        c.take(&g_index.top_border, false);
    if (y + k_border > h)
        c.take(&g_index.bottom_border, false);
    if (x - k_border < 0)
        c.take(&g_index.left_border, false);
    if (x + k_border > w)
        c.take(&g_index.right_border, false);
    return c.n;
}

int fea0_process_get_startlines_newlist(double x, double y, line_s *lines, int max_lines)
{
    if (!lines || !g_index.find_lines)
        return 0;
    int n = 0;
    // The second list is the grid shifted in both axes, read with its own key.
    for (int grid : {0, 3}) {
        const List *list = cell_of(grid, x, y);
        for (int e = list ? list->head : -1; e >= 0 && n < max_lines; e = g_index.linked_list_next[size_t(e)])
            lines[n++] = g_index.find_lines[g_index.linked_list_line[size_t(e)]];
    }
    return n;
}

} // namespace nmspce_ptg5
