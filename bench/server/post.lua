-- wrk script: POSTs one listing request. run-listing-bench.sh writes the
-- form body (frame fields included) to the file named by BRASTEL_BENCH_BODY.
local path = os.getenv("BRASTEL_BENCH_BODY")
local file = assert(io.open(path, "r"), "cannot read " .. tostring(path))
wrk.method = "POST"
wrk.body = file:read("*a")
file:close()
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
