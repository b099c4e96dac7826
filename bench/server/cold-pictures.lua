-- wrk script: every request asks for the page picture of a design no
-- request of the run asked for before, so each one is drawn afresh. Thread
-- k of T asks for designs FIRST + k, FIRST + k + T, ... (BRASTEL_BENCH_FIRST,
-- default 1; BRASTEL_BENCH_THREADS, the -t given to wrk, default 4), at
-- the size BRASTEL_BENCH_SIZE (default page).
local threads = 0
function setup(thread)
  thread:set("id", threads)
  threads = threads + 1
end

function init(args)
  step = tonumber(os.getenv("BRASTEL_BENCH_THREADS") or "4")
  nextDesign = tonumber(os.getenv("BRASTEL_BENCH_FIRST") or "1") + id
  size = os.getenv("BRASTEL_BENCH_SIZE") or "page"
end

function request()
  local path = "/brastel/d/" .. nextDesign .. ".png?size=" .. size
  nextDesign = nextDesign + step
  return wrk.format("GET", path)
end
