-- One wrk script for every load of run.sh, chosen by LOAD:
--   reads    GET of random documents among bench0000001..bench$DOCS;
--   writes   merge writes of two fields to random documents, by their owner;
--   queries  "ArmyLevel >= bound, limit 30" with a random bound in the seeded range 1..300.
-- Every request carries the owner's bearer token (TOKEN). Each wrk thread draws from its own seed,
-- so a run is repeatable.
local load = os.getenv("LOAD") or "reads"
local token = os.getenv("TOKEN")
local docs = tonumber(os.getenv("DOCS") or "100000")
local auth = {["Authorization"] = "Bearer " .. token}
local json = {["Authorization"] = "Bearer " .. token, ["Content-Type"] = "application/json"}

local function randomDocument()
  return string.format("/v1/armys/bench%07d", math.random(1, docs))
end

local requests = {
  reads = function()
    return wrk.format("GET", randomDocument(), auth)
  end,
  writes = function()
    local body = string.format('{"userGems":%d,"DefeseWin":%d}', math.random(0, 5000),
      math.random(0, 9))
    return wrk.format("PATCH", randomDocument(), json, body)
  end,
  queries = function()
    local path = string.format("/v1/armys?field=ArmyLevel&min=%d&limit=30", math.random(1, 300))
    return wrk.format("GET", path, auth)
  end,
}
request = requests[load] or error("LOAD must be reads, writes or queries, not " .. load)

local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("seed", threads)
end

function init(args)
  math.randomseed(7919 * seed)
end
