// Creates the records of a records file on a Parse server, with their fixed object ids, and
// locks the game's tables so that a client may only read them.
// Usage: node seed.mjs RECORDS_FILE   (env: THRONG_BACKEND_URL, THRONG_BACKEND_APP_ID,
//        THRONG_BACKEND_MASTER_KEY)
import { readFileSync } from 'node:fs';

const [recordsFile] = process.argv.slice(2);
const server = process.env.THRONG_BACKEND_URL;
const headers = {
  'X-Parse-Application-Id': process.env.THRONG_BACKEND_APP_ID,
  'X-Parse-Master-Key': process.env.THRONG_BACKEND_MASTER_KEY,
  'Content-Type': 'application/json',
};

async function call(method, path, body) {
  const res = await fetch(server + path, { method, headers, body: body && JSON.stringify(body) });
  const text = await res.text();
  if (!res.ok) throw new Error(`${method} ${path}: HTTP ${res.status} ${text}`);
  return JSON.parse(text);
}

const readOnly = {
  get: { '*': true }, find: { '*': true }, count: { '*': true },
  create: {}, update: {}, delete: {}, addField: {},
};
// A user may still change itself when signed in: the server asks for its session for that.
const users = { ...readOnly, update: { '*': true } };

const records = JSON.parse(readFileSync(recordsFile, 'utf8'));
for (const [table, rows] of Object.entries(records)) {
  const collection = table === '_User' ? '/users' : `/classes/${encodeURIComponent(table)}`;
  for (const row of rows) {
    const fields = { ...row };
    delete fields.sessionToken;  // the server makes its own
    if (table === '_User') fields.password ??= `seed-${Math.random().toString(36).slice(2)}`;
    await call('POST', collection, fields);
  }
  const schema = `/schemas/${encodeURIComponent(table)}`;
  await call('PUT', schema, { className: table, classLevelPermissions: table === '_User' ? users : readOnly });
  console.log(`seed: ${table}: ${rows.length} record(s), locked`);
}

// The lock holds: a client with the REST key may not write the game's tables.
if (process.env.THRONG_BACKEND_REST_KEY) {
  for (const table of Object.keys(records).filter((t) => t !== '_User')) {
    const res = await fetch(`${server}/classes/${encodeURIComponent(table)}`, {
      method: 'POST',
      headers: { 'X-Parse-Application-Id': headers['X-Parse-Application-Id'],
                 'X-Parse-REST-API-Key': process.env.THRONG_BACKEND_REST_KEY, 'Content-Type': 'application/json' },
      body: '{}',
    });
    if (res.ok) throw new Error(`seed: ${table} is still writable by a client`);
  }
}
