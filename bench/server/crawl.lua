-- wrk script: a crawler that walks the whole gallery once. Thread k of T
-- asks for gallery pages k + 1, k + 1 + T, ... of the newest-first order
-- up to BRASTEL_BENCH_PAGES, then for design pages k + 1, k + 1 + T, ... up
-- to BRASTEL_BENCH_DESIGNS; past the last it asks for the last again, so
-- the run's length, not the script, ends the crawl (BRASTEL_BENCH_THREADS
-- is the -t given to wrk, default 4). At the end it prints how long the
-- slowest thread took to walk its share ("walked in N s").
local threads = {}
function setup(thread)
  thread:set("id", #threads)
  table.insert(threads, thread)
end

function init(args)
  step = tonumber(os.getenv("BRASTEL_BENCH_THREADS") or "4")
  pages = tonumber(os.getenv("BRASTEL_BENCH_PAGES") or "1")
  designs = tonumber(os.getenv("BRASTEL_BENCH_DESIGNS") or "1")
  nextPage = 1 + id
  nextDesign = 1 + id
  startedAt = os.time()
  answered = 0
  share = math.floor((pages - id + step - 1) / step) + math.floor((designs - id + step - 1) / step)
end

function response(status, headers, body)
  answered = answered + 1
  if answered == share then walkedIn = os.time() - startedAt end
end

function done(summary, latency, requests)
  local slowest = 0
  for _, t in ipairs(threads) do
    local w = t:get("walkedIn")
    if w == nil then
      io.write("walk not finished\n")
      return
    end
    if w > slowest then slowest = w end
  end
  io.write(string.format("walked in %d s\n", slowest))
end

function request()
  if nextPage <= pages then
    local path = "/brastel/gallery?mode=1&page=" .. nextPage
    nextPage = nextPage + step
    return wrk.format("GET", path)
  end
  local path = "/brastel/d/" .. math.min(nextDesign, designs)
  nextDesign = nextDesign + step
  return wrk.format("GET", path)
end
