-- What every PostgreSQL database of the server needs before its tables are
-- made: the extensions, the functions of the client's SQL dialect that
-- PostgreSQL lacks (the SQLite engine registers the same on each connection),
-- the type guards' checks and the pinyin key. Safe to run again.

CREATE EXTENSION IF NOT EXISTS citext;
CREATE EXTENSION IF NOT EXISTS pg_trgm;

-- A date text in an accepted form ('yyyy-mm-dd' or 'yyyy/mm/dd', either with
-- ' hh:nn[:ss[.fff]]') as its parts {y, m, d, h, n, s}; NULL for anything else.
CREATE OR REPLACE FUNCTION jet_date_parts(t text) RETURNS int[]
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    m text[];
    y int; mo int; d int; h int := 0; mi int := 0; s int := 0;
BEGIN
    m := regexp_match(t, '^\s*([0-9]{1,4})([-/])([0-9]{1,2})\2([0-9]{1,2})(?:[ T]+([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2})(?:\.[0-9]*)?)?)?\s*$');
    IF m IS NULL THEN
        RETURN NULL;
    END IF;
    y := m[1]::int; mo := m[3]::int; d := m[4]::int;
    IF y < 100 OR mo < 1 OR mo > 12 OR d < 1
       OR d > extract(day FROM make_date(y, mo, 1) + interval '1 month - 1 day') THEN
        RETURN NULL;
    END IF;
    IF m[5] IS NOT NULL THEN
        h := m[5]::int; mi := m[6]::int; s := coalesce(m[7]::int, 0);
        IF h > 23 OR mi > 59 OR s > 59 THEN
            RETURN NULL;
        END IF;
    END IF;
    RETURN ARRAY[y, mo, d, h, mi, s];
END $$;

-- The stored form: 'yyyy-mm-dd', with ' hh:mm:ss' when the time is not midnight.
CREATE OR REPLACE FUNCTION jet_date_text(t text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    p int[];
BEGIN
    -- Stored values are in the stored form already.
    IF t ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}( [0-9]{2}:[0-9]{2}:[0-9]{2})?$' AND jet_date_parts(t) IS NOT NULL
       AND (length(t) = 10 OR right(t, 8) <> '00:00:00') THEN
        RETURN t;
    END IF;
    p := jet_date_parts(t);
    IF p IS NULL THEN
        RETURN NULL;
    END IF;
    IF p[4] = 0 AND p[5] = 0 AND p[6] = 0 THEN
        RETURN to_char(make_date(p[1], p[2], p[3]), 'YYYY-MM-DD');
    END IF;
    RETURN to_char(make_timestamp(p[1], p[2], p[3], p[4], p[5], p[6]), 'YYYY-MM-DD HH24:MI:SS');
END $$;

-- A date argument of a Jet function; a text that is no date is refused.
CREATE OR REPLACE FUNCTION jet_date_value(t text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    p int[] := jet_date_parts(t);
BEGIN
    IF p IS NULL THEN
        RAISE EXCEPTION USING MESSAGE = format('数据类型不匹配：''%s'' 不是有效的日期', t);
    END IF;
    RETURN make_timestamp(p[1], p[2], p[3], p[4], p[5], p[6]);
END $$;

-- The type guard of date columns: the stored form, NULL for a blank text.
CREATE OR REPLACE FUNCTION jet_store_date(column_name text, v text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    stored text;
BEGIN
    IF v IS NULL OR btrim(v) = '' THEN
        RETURN NULL;
    END IF;
    stored := jet_date_text(v);
    IF stored IS NULL THEN
        RAISE EXCEPTION USING MESSAGE = format('数据类型不匹配：字段 %s 的值 ''%s'' 不是有效的日期', column_name, v);
    END IF;
    RETURN stored;
END $$;

-- The type guard of yes/no columns: 0 or 1.
CREATE OR REPLACE FUNCTION jet_store_boolean(v double precision) RETURNS smallint
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN v IS NULL THEN NULL WHEN v <> 0 THEN 1 ELSE 0 END::smallint $$;

CREATE OR REPLACE FUNCTION jet_now() RETURNS text
LANGUAGE sql STABLE AS $$ SELECT to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS') $$;
CREATE OR REPLACE FUNCTION jet_date() RETURNS text
LANGUAGE sql STABLE AS $$ SELECT to_char(localtimestamp, 'YYYY-MM-DD') $$;
CREATE OR REPLACE FUNCTION jet_date(t text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT to_char(jet_date_value(t), 'YYYY-MM-DD') $$;
CREATE OR REPLACE FUNCTION jet_time() RETURNS text
LANGUAGE sql STABLE AS $$ SELECT to_char(localtimestamp, 'HH24:MI:SS') $$;

-- Jet's DateDiff: date boundaries crossed between two date texts.
CREATE OR REPLACE FUNCTION jet_datediff(unit text, a text, b text) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    x timestamp; y timestamp; u text := lower(btrim(unit));
    dx date; dy date; sx bigint; sy bigint;
BEGIN
    IF a IS NULL OR b IS NULL THEN
        RETURN NULL;
    END IF;
    x := jet_date_value(a); y := jet_date_value(b);
    dx := x::date; dy := y::date;
    sx := extract(epoch FROM x)::bigint; sy := extract(epoch FROM y)::bigint;
    CASE u
    WHEN 'yyyy' THEN RETURN extract(year FROM y) - extract(year FROM x);
    WHEN 'q' THEN RETURN (extract(year FROM y) * 4 + (extract(month FROM y)::int - 1) / 3)
                        - (extract(year FROM x) * 4 + (extract(month FROM x)::int - 1) / 3);
    WHEN 'm' THEN RETURN (extract(year FROM y) * 12 + extract(month FROM y))
                        - (extract(year FROM x) * 12 + extract(month FROM x));
    WHEN 'd', 'y' THEN RETURN dy - dx;
    WHEN 'w' THEN RETURN (dy - dx) / 7;
    WHEN 'ww' THEN RETURN ((dy - extract(dow FROM dy)::int) - (dx - extract(dow FROM dx)::int)) / 7;
    WHEN 'h' THEN RETURN floor(sy / 3600.0) - floor(sx / 3600.0);
    WHEN 'n' THEN RETURN floor(sy / 60.0) - floor(sx / 60.0);
    WHEN 's' THEN RETURN sy - sx;
    ELSE
        RAISE EXCEPTION USING MESSAGE = format('datediff 的时间单位无效：''%s''', unit);
    END CASE;
END $$;

CREATE OR REPLACE FUNCTION jet_isnull(v anyelement) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$ SELECT v IS NULL $$;

CREATE OR REPLACE FUNCTION iif(c boolean, a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN c THEN a ELSE b END $$;
CREATE OR REPLACE FUNCTION iif(c double precision, a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN c <> 0 THEN a ELSE b END $$;

CREATE OR REPLACE FUNCTION ifnull(a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(a, b) $$;
CREATE OR REPLACE FUNCTION nz(a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(a, b) $$;
CREATE OR REPLACE FUNCTION nz(a double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(a, 0) $$;
CREATE OR REPLACE FUNCTION nz(a text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(a, '0') $$;

-- Texts count characters from 1, as Jet does.
CREATE OR REPLACE FUNCTION len(t text) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT char_length(t) $$;
CREATE OR REPLACE FUNCTION jet_left(t text, n bigint) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT left(t, greatest(0, n)::int) $$;
CREATE OR REPLACE FUNCTION jet_right(t text, n bigint) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT right(t, greatest(0, n)::int) $$;
CREATE OR REPLACE FUNCTION mid(t text, start bigint) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT substr(t, greatest(1, start)::int) $$;
CREATE OR REPLACE FUNCTION mid(t text, start bigint, n bigint) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT substr(t, greatest(1, start)::int, greatest(0, n)::int) $$;
-- Every letter changes case, not only ASCII ones (ICU's root rules).
CREATE OR REPLACE FUNCTION ucase(t text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT upper(t COLLATE "und-x-icu") $$;
CREATE OR REPLACE FUNCTION lcase(t text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT lower(t COLLATE "und-x-icu") $$;

CREATE OR REPLACE FUNCTION year(t text) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT extract(year FROM jet_date_value(t))::integer $$;
CREATE OR REPLACE FUNCTION month(t text) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT extract(month FROM jet_date_value(t))::integer $$;
CREATE OR REPLACE FUNCTION day(t text) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT extract(day FROM jet_date_value(t))::integer $$;

-- SQLite's round: half away from zero on the decimal value.
CREATE OR REPLACE FUNCTION jet_round(x double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT round(x::numeric)::double precision $$;
CREATE OR REPLACE FUNCTION jet_round(x double precision, digits integer) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT round(x::numeric, digits)::double precision $$;

CREATE OR REPLACE FUNCTION jet_char(VARIADIC codes integer[]) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT string_agg(chr(c), '' ORDER BY i) FROM unnest(codes) WITH ORDINALITY AS u(c, i) $$;

-- SQLite's remainder, which translated statements call as OPERATOR(public.%):
-- of the whole parts of the operands, with the dividend's sign, NULL for a
-- divisor 0.
CREATE OR REPLACE FUNCTION jet_mod(a double precision, b double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT (trunc(a)::bigint % nullif(trunc(b)::bigint, 0))::double precision $$;
CREATE OR REPLACE FUNCTION jet_mod(a bigint, b bigint) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a % nullif(b, 0) $$;
DO $$ BEGIN
    CREATE OPERATOR public.% (LEFTARG = double precision, RIGHTARG = double precision, FUNCTION = jet_mod);
EXCEPTION WHEN duplicate_function THEN NULL;
END $$;
DO $$ BEGIN
    CREATE OPERATOR public.% (LEFTARG = bigint, RIGHTARG = bigint, FUNCTION = jet_mod);
EXCEPTION WHEN duplicate_function THEN NULL;
END $$;

-- The pinyin of each Han character, and the ASCII letters of other letters
-- (accented, full-width), as ICU reads them; qxd-initdb fills it.
CREATE TABLE IF NOT EXISTS qxd_pinyin (
    c   text COLLATE "C" PRIMARY KEY,
    py  text NOT NULL,
    han boolean NOT NULL
);

-- The search key of names: for each non-blank text, the pinyin initials, the
-- full pinyin and the text, lower case, separated by blanks.
CREATE OR REPLACE FUNCTION qxd_pinyin_key(VARIADIC texts text[]) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    t text; ch text; syllable text; is_han boolean;
    initials text; whole text;
    parts text[] := '{}';
BEGIN
    FOREACH t IN ARRAY texts LOOP
        CONTINUE WHEN t IS NULL OR btrim(t, E' \t\r\n\u3000') = '';
        initials := ''; whole := '';
        FOREACH ch IN ARRAY regexp_split_to_array(t, '') LOOP
            SELECT py, han INTO syllable, is_han FROM qxd_pinyin WHERE c = ch;
            IF FOUND AND is_han THEN
                initials := initials || left(syllable, 1);
                whole := whole || syllable;
            ELSIF FOUND THEN
                initials := initials || syllable;
                whole := whole || syllable;
            ELSIF ch ~ '^[A-Za-z0-9]$' THEN
                initials := initials || lower(ch);
                whole := whole || lower(ch);
            END IF;
        END LOOP;
        IF initials <> '' THEN
            parts := parts || initials || whole;
        END IF;
        parts := parts || lower(t COLLATE "und-x-icu");
    END LOOP;
    IF cardinality(parts) = 0 THEN
        RETURN NULL;
    END IF;
    RETURN array_to_string(parts, ' ');
END $$;

-- A number column joined into a text reads as SQLite writes a REAL: with
-- at most 15 significant digits and ".0" after a whole number ("3.0").
CREATE OR REPLACE FUNCTION jet_real_text(x double precision) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN x IS NULL THEN NULL
        WHEN x = 'NaN'::float8 OR x = 'Infinity'::float8 OR x = '-Infinity'::float8 THEN x::text
        WHEN x = trunc(x) AND abs(x) < 1e15 THEN trunc(x)::numeric::text || '.0'
        ELSE rtrim(rtrim(round(x::numeric, greatest(0, 14 - floor(log(abs(x)))::int))::text, '0'), '.')
    END
$$;

-- SQLite's group_concat: the values joined with ',' or a separator given, NULLs left out.
CREATE OR REPLACE FUNCTION jet_concat_step(joined text, value text, separator text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN value IS NULL THEN joined WHEN joined IS NULL THEN value ELSE joined || separator || value END
$$;
CREATE OR REPLACE FUNCTION jet_concat_step(joined text, value text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT jet_concat_step(joined, value, ',') $$;
CREATE OR REPLACE AGGREGATE group_concat(text, text) (SFUNC = jet_concat_step, STYPE = text);
CREATE OR REPLACE AGGREGATE group_concat(text) (SFUNC = jet_concat_step, STYPE = text);
